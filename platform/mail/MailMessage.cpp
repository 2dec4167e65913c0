// The mail of one transfer: header lines from MailHeaders, the body and the attachment as MIME parts.
#include "MailMessage.h"

#include <cctype>
#include <unistd.h>

namespace {

// Picks the attachment part's MIME type from the text after the last dot, lower-cased. For
// example, "Photo.JPG" gives "jpg" and so image/jpeg. A name with no dot, or an unlisted ending
// such as "a.tar.gz", gives application/octet-stream.
const char* AttachmentType(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (ext == "jpg" || ext == "jpeg")
        return "image/jpeg";
    if (ext == "png")
        return "image/png";
    if (ext == "bmp")
        return "image/bmp";
    if (ext == "txt")
        return "text/plain";
    return "application/octet-stream";
}

// Appends to a list the handle keeps; false when memory ran out (the list stays as it was).
template <typename List>
bool Append(List& list, const std::string& line)
{
    // curl_slist_append returns the head of the grown list, or null on failure. Releasing before
    // reset keeps reset from freeing the nodes that grown still links.
    curl_slist* grown = curl_slist_append(list.get(), line.c_str());
    if (!grown)
        return false;
    list.release();
    list.reset(grown);
    return true;
}

}  // namespace

MailMessage::MailMessage() = default;
MailMessage::~MailMessage() = default;

// Example: "/tmp/shots/a.png" gives "a.png". A path with no slash comes back whole, and one ending
// in a slash gives an empty name.
std::string MailMessage::FileName(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool MailMessage::Attach(CURL* easy, const MailContent& content, std::string& error)
{
    const std::vector<std::string> lines = BuildMailHeaders(content.fields);
    // An empty header list is taken as a rejected address. Nothing has been added to the lists at
    // this point.
    if (lines.empty()) {
        error = "mail address invalid";
        return false;
    }
    // Set ahead so that every later false return, except the unreadable attachment, reports
    // running out of memory. It is cleared only on success.
    error = "out of memory";
    for (const std::string& line : lines)
        if (!Append(m_headers, line))
            return false;
    if (!Append(m_recipients, "<" + content.fields.recipient + ">"))
        return false;
    m_mime.reset(curl_mime_init(easy));
    if (!m_mime)
        return false;
    curl_mimepart* text = curl_mime_addpart(m_mime.get());
    if (!text || curl_mime_data(text, content.body.data(), content.body.size()) != CURLE_OK)
        return false;
    curl_mime_type(text, "text/plain; charset=UTF-8");
    curl_mime_encoder(text, "base64");
    if (!content.attachmentPath.empty()) {
        curl_mimepart* file = curl_mime_addpart(m_mime.get());
        // access() checks now that the file can be read, so an unreadable attachment fails here
        // with its own message.
        if (!file || curl_mime_filedata(file, content.attachmentPath.c_str()) != CURLE_OK ||
            access(content.attachmentPath.c_str(), R_OK) != 0) {
            error = "attachment cannot be read";
            return false;
        }
        // libcurl quotes the name but would pass a line end through; encoded words hold none
        const std::string name = EncodeHeaderPhrase(content.attachmentName);
        // An empty encoded name passes null, which leaves the part without a file name.
        if (curl_mime_filename(file, name.empty() ? nullptr : name.c_str()) != CURLE_OK)
            return false;
        curl_mime_type(file, AttachmentType(content.attachmentName));
        curl_mime_encoder(file, "base64");
    }
    const std::string from = "<" + content.fields.senderAddress + ">";
    // libcurl copies string options, so the local from need not outlive this call. The lists and
    // the MIME tree are passed by pointer and must outlive it.
    curl_easy_setopt(easy, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(easy, CURLOPT_MAIL_RCPT, m_recipients.get());
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, m_headers.get());
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, m_mime.get());
    error.clear();
    return true;
}
