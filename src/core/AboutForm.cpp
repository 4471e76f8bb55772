#include "AboutForm.h"

#include "Formatters.h"
#include "Modal.h"
#include "Pictures.h"
#include "ProgramLinks.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace Core {

namespace {

const QString ProgramName = QStringLiteral("Quvinta for Oracle");

// The program's database picture on a blue band, with its name beside it; the band is as wide
// as the name needs at the fonts of the machine.
QPixmap drawBanner(const QFont &baseFont)
{
    const int height = 96;
    const int pictureSize = 64;
    const int margin = (height - pictureSize) / 2;
    QFont title = baseFont;
    title.setBold(true);
    title.setPixelSize(28);
    const int textLeft = 2 * margin + pictureSize;
    const int textWidth = QFontMetrics(title).horizontalAdvance(ProgramName);
    const QSize size(std::max(400, textLeft + textWidth + 2 * margin), height);

    QPixmap banner(size);
    QPainter painter(&banner);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QLinearGradient band(0, 0, size.width(), size.height());
    band.setColorAt(0, QColor(28, 58, 110));
    band.setColorAt(1, QColor(70, 120, 185));
    painter.fillRect(banner.rect(), band);
    painter.drawPixmap(margin, margin, DrawSharedPicture(15, pictureSize));
    painter.setFont(title);
    painter.setPen(Qt::white);
    painter.drawText(QRect(textLeft, 0, size.width() - textLeft, height),
                     Qt::AlignLeft | Qt::AlignVCenter, ProgramName);
    return banner;
}

} // namespace

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О программе ") + ProgramName);

    m_banner = new QLabel(this);
    m_banner->setObjectName(QStringLiteral("imgBanner"));
    m_banner->setPixmap(drawBanner(font()));

    m_version = new QLabel(QStringLiteral("Версия ") + GetFileVersion(), this);
    m_version->setObjectName(QStringLiteral("lblVersion"));
    m_version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_description = new QLabel(QStringLiteral("Средство администрирования СУБД Oracle"), this);
    m_description->setObjectName(QStringLiteral("lblDescription"));

    const QString address = WebSiteUrl().toString();
    m_webSite = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                               .arg(address.toHtmlEscaped(), address.toHtmlEscaped()),
                           this);
    m_webSite->setObjectName(QStringLiteral("lblWebSite"));
    m_webSite->setTextFormat(Qt::RichText);
    m_webSite->setTextInteractionFlags(Qt::LinksAccessibleByMouse |
                                       Qt::LinksAccessibleByKeyboard);
    connect(m_webSite, &QLabel::linkActivated, this,
            [](const QString &link) { OpenUrl(QUrl(link)); });

    m_close = new QPushButton(QStringLiteral("Закрыть"), this);
    m_close->setObjectName(QStringLiteral("btnClose"));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);

    auto *texts = new QVBoxLayout;
    texts->setContentsMargins(16, 12, 16, 4);
    texts->setSpacing(6);
    texts->addWidget(m_version);
    texts->addWidget(m_description);
    texts->addWidget(m_webSite);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 4, 16, 12);
    buttons->addStretch(1);
    buttons->addWidget(m_close);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_banner);
    layout->addLayout(texts);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ShowAbout(QWidget *parent)
{
    TAboutForm form(parent);
    execModal(form);
}

} // namespace Core
