// The standby page.
#include "CPageDispStandby.h"

#include "AppGlobals.h"
#include "CPictureUrl.h"
#include "ZkImageFile.h"

#include <QResizeEvent>

CPageDispStandby::CPageDispStandby(QWidget* parent) : QWidget(parent), m_picture(new CPictureUrl(this))
{
    m_picture->setObjectName(QStringLiteral("standbyPicture"));
}

void CPageDispStandby::ShowStandbyPicture()
{
    // The picture is looked for under resource in the program folder held by AppFolder.
    const QString path = AppFolder + QStringLiteral("/resource/standby.jpg");
    ZkImage image = zkLoadImage(path.toUtf8().constData());
    if (!image)
        return;  // a blank page, no message
    m_picture->SetPicture(image);
    // The loaded image is destroyed straight after it is handed to the picture control, so this
    // page keeps no image of its own.
    zkDestroyImage(image);
}

void CPageDispStandby::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_loaded) {  // loaded once, at the first size the page really has
        m_loaded = true;
        ShowStandbyPicture();
    }
}

void CPageDispStandby::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // On each resize the picture covers the whole new client area and is repainted at that size.
    m_picture->setGeometry(0, 0, event->size().width(), event->size().height());
    m_picture->update();
}
