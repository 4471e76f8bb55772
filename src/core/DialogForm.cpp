#include "DialogForm.h"

#include "Modal.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QTextDocumentFragment>
#include <QToolTip>

#include <algorithm>
#include <climits>

namespace Core {

namespace {

constexpr int BorderWidth = 11;
constexpr int ImageSize = 32;
constexpr int LabelLeft = 43;
constexpr int LabelTop = 9;
constexpr int WrapWidth = 450;
constexpr int MinimumClientWidth = 250;
constexpr int ButtonWidth = 75;
constexpr int ButtonHeight = 23;
constexpr int ButtonGap = 6;

QIcon kindIcon(TDialogForm::Kind kind, const QStyle *style)
{
    switch (kind) {
    case TDialogForm::Kind::Question:
        return style->standardIcon(QStyle::SP_MessageBoxQuestion);
    case TDialogForm::Kind::Information:
        return style->standardIcon(QStyle::SP_MessageBoxInformation);
    case TDialogForm::Kind::Warning:
        return style->standardIcon(QStyle::SP_MessageBoxWarning);
    case TDialogForm::Kind::Error:
        break;
    }
    return style->standardIcon(QStyle::SP_MessageBoxCritical);
}

QPushButton *makeButton(const QString &text, int result, TDialogForm *dialog, QWidget *client)
{
    auto *button = new QPushButton(text, client);
    button->resize(ButtonWidth, ButtonHeight);
    button->hide();
    QObject::connect(button, &QPushButton::clicked, dialog,
                     [dialog, result] { dialog->done(result); });
    return button;
}

// Server messages come with line breaks, which the HTML label would otherwise run together.
// A text shown as it is keeps its runs of blanks too.
QString labelHtml(const QString &message, TDialogForm::Kind kind)
{
    QString html = kind == TDialogForm::Kind::Question ? message : message.toHtmlEscaped();
    html.replace(QLatin1String("\r\n"), QLatin1String("<br>"));
    html.replace(QLatin1Char('\n'), QLatin1String("<br>"));
    if (kind == TDialogForm::Kind::Question)
        return html;
    return QStringLiteral("<span style=\"white-space:pre-wrap\">") + html +
           QStringLiteral("</span>");
}

int runBox(TDialogForm::Kind kind, const QString &message)
{
    TDialogForm dialog(kind, message, QApplication::activeWindow());
    return execModal(dialog);
}

} // namespace

TDialogForm::TDialogForm(Kind kind, const QString &message, QWidget *parent)
    : QDialog(parent)
    , m_kind(kind)
    , m_message(message)
    , m_client(new QWidget(this))
    , m_image(new QLabel(m_client))
    , m_label(new QLabel(m_client))
{
    setWindowTitle(QStringLiteral("Quvinta for Oracle"));
    m_client->move(BorderWidth, BorderWidth);

    m_image->setGeometry(0, 0, ImageSize, ImageSize);
    m_image->setPixmap(kindIcon(kind, style()).pixmap(ImageSize, ImageSize));

    m_label->setObjectName(QStringLiteral("lMsg"));
    m_label->setTextFormat(Qt::RichText);
    m_label->setFont(QToolTip::font());
    m_label->setText(labelHtml(message, kind));
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_yes = makeButton(QStringLiteral("Да"), ResultYes, this, m_client);
    m_no = makeButton(QStringLiteral("Нет"), ResultNo, this, m_client);
    m_close = makeButton(QStringLiteral("Закрыть"), ResultClose, this, m_client);

    layOut();
}

void TDialogForm::reject()
{
    done(ResultCancel);
}

void TDialogForm::layOut()
{
    m_label->setWordWrap(false);
    m_label->move(LabelLeft, LabelTop);
    m_label->resize(m_label->sizeHint());

    if (m_label->width() > WrapWidth) {
        m_label->setWordWrap(true);
        const QString plain = QTextDocumentFragment::fromHtml(m_label->text()).toPlainText();
        const int plainHeight =
            m_label->fontMetrics()
                .boundingRect(QRect(0, 0, WrapWidth, INT_MAX), Qt::TextWordWrap, plain)
                .height() +
            6;
        const int renderedHeight = m_label->heightForWidth(WrapWidth);
        const int height =
            plainHeight < renderedHeight ? plainHeight + renderedHeight : plainHeight;
        const int top = height < ImageSize ? (ImageSize - height) / 2 : 0;
        m_label->setGeometry(LabelLeft, top, WrapWidth, height);
    }

    const int buttonTop = std::max(m_label->geometry().bottom() + 1, ImageSize) + BorderWidth;
    const int clientWidth = std::max(m_label->geometry().right() + 1, MinimumClientWidth);
    const int clientHeight = buttonTop + ButtonHeight;

    if (m_kind == Kind::Question) {
        m_no->move(clientWidth - ButtonWidth, buttonTop);
        m_yes->move(m_no->x() - ButtonGap - ButtonWidth, buttonTop);
        m_yes->show();
        m_no->show();
        m_no->setDefault(true);
        m_no->setFocus();
    } else {
        m_close->move(clientWidth - ButtonWidth, buttonTop);
        m_close->show();
        m_close->setDefault(true);
        m_close->setFocus();
    }

    m_client->resize(clientWidth, clientHeight);
    setFixedSize(clientWidth + 2 * BorderWidth, clientHeight + 2 * BorderWidth);
}

void ShowError(const QString &message)
{
    runBox(TDialogForm::Kind::Error, message);
}

void ShowWarning(const QString &message)
{
    runBox(TDialogForm::Kind::Warning, message);
}

void ShowInfo(const QString &message)
{
    runBox(TDialogForm::Kind::Information, message);
}

int AskYesNo(const QString &question)
{
    return runBox(TDialogForm::Kind::Question, question);
}

QString RedName(const QString &text)
{
    return QStringLiteral("<font color=red>") + EscapedText(text) + QStringLiteral("</font>");
}

QString EscapedText(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace Core
