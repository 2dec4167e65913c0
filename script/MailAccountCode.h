// Where the mail account's code is kept: the Secret Service, or a file of the user's own.
#pragma once

#include <QString>

#include <optional>
#include <string>

struct MailAccount;

/// The code of an account as found, and why none was found.
struct MailCodeLookup {
    std::optional<std::string> code;
    bool keyringLocked = false;  ///< a Secret Service answered, but its collection is locked
};

/// Keyring first (never with a prompt), then the code file, then a legacy code that `account`
/// carries from an old record. Thread: GUI.
MailCodeLookup ReadMailCode(const MailAccount& account);
/// Writes the code into whichever store is usable (keyring, else the file) and removes it from
/// the other; an empty code only removes. `where` gets a text for the user naming the store.
/// Logs once per program run that no keyring was found. False when it could not be written.
bool SaveMailCode(const std::string& account, const std::string& server, const std::string& code,
                  QString* where = nullptr);
/// The text that names the store a save would use now.
QString MailCodeStoreText();
