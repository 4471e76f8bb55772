#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace Core {

// The about box: a banner, the program's version, what it is, a link to its web site.
class TAboutForm : public QDialog
{
    Q_OBJECT

public:
    explicit TAboutForm(QWidget *parent = nullptr);

    QLabel *Banner() const { return m_banner; }
    QLabel *VersionLabel() const { return m_version; }
    QLabel *DescriptionLabel() const { return m_description; }
    QLabel *WebSiteLabel() const { return m_webSite; }
    QPushButton *CloseButton() const { return m_close; }

private:
    QLabel *m_banner = nullptr;
    QLabel *m_version = nullptr;
    QLabel *m_description = nullptr;
    QLabel *m_webSite = nullptr;
    QPushButton *m_close = nullptr;
};

// Shows the about box modally.
void ShowAbout(QWidget *parent);

} // namespace Core
