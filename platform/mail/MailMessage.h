// One outgoing mail as a libcurl transfer reads it: envelope, header lines and MIME parts.
#pragma once

#include "MailHeaders.h"

#include <curl/curl.h>

#include <memory>
#include <string>

/// A mail's content besides its header fields; texts are UTF-8.
struct MailContent {
    MailHeaderFields fields;
    std::string body;
    std::string attachmentPath;  ///< empty: no attachment
    std::string attachmentName;  ///< the file name the recipient sees; empty: none given
};

/// Owns the lists and the MIME tree that one transfer reads, so it outlives the transfer; the
/// MIME tree belongs to the handle it was built for. Thread: the transfer's.
class MailMessage {
public:
    MailMessage();
    ~MailMessage();
    MailMessage(const MailMessage&) = delete;
    MailMessage& operator=(const MailMessage&) = delete;

    /// Builds the mail and sets it on `easy`: MAIL FROM, RCPT TO, the header lines and the MIME
    /// parts (the body, then the attachment, each in base64). Texts that are not plain ASCII go
    /// out as encoded words, the attachment's name too. False with `error` when an address is
    /// no single mail address, the attachment cannot be read or memory runs out.
    bool Attach(CURL* easy, const MailContent& content, std::string& error);

    /// The name under which a file goes out: its path's last component.
    static std::string FileName(const std::string& path);

private:
    struct ListFree {
        void operator()(curl_slist* list) const noexcept { curl_slist_free_all(list); }
    };
    struct MimeFree {
        void operator()(curl_mime* mime) const noexcept { curl_mime_free(mime); }
    };
    std::unique_ptr<curl_slist, ListFree> m_headers;
    std::unique_ptr<curl_slist, ListFree> m_recipients;
    std::unique_ptr<curl_mime, MimeFree> m_mime;
};
