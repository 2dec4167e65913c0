// What the send-mail dialog hands back: the mail's texts and the attachment it names.
#pragma once

#include <QString>

/// Attachment kinds, in the order of the dialog's choices.
enum SendMailAttachment {
    kAttachCurrentImage = 0,    ///< "当前视场图"
    kAttachCurrentProgram = 1,  ///< "当前视场检测程序"
    kAttachProject = 2,         ///< "Velto工程"
    kAttachSavedImages = 3,     ///< "检测保存的图像"
    kAttachRecords = 4,         ///< "检测记录"
    kAttachReadings = 5,        ///< "控件读数数据"
    kAttachOtherFile = 6,       ///< "其它文件"
};

struct SendMailForm {
    QString otherFile;
    int kind = kAttachCurrentImage;
    QString senderName;
    QString recipient;
    QString subject;
    QString body;
};

/// Trims the sender name, subject, body and recipient, then checks the form in the dialog's
/// order: an account must be set, the recipient must be one plain address, and "其它文件" needs
/// a file. The message to show, or "" when the form can be sent.
QString CheckSendMailForm(SendMailForm& form, bool accountSet);
