#include "FindFrame.h"

#include "VSTGrid.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QToolButton>

namespace ListForms {

const QString TFindFrame::Placeholder = QStringLiteral(" Поиск...");

namespace {

QIcon drawnIcon(bool clear)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(80, 80, 80), 2, Qt::SolidLine, Qt::RoundCap));
    if (clear) {
        painter.drawLine(QPointF(4, 4), QPointF(12, 12));
        painter.drawLine(QPointF(12, 4), QPointF(4, 12));
    } else {
        painter.drawEllipse(QRectF(2.5, 2.5, 8, 8));
        painter.drawLine(QPointF(9.5, 9.5), QPointF(14, 14));
    }
    return QIcon(pixmap);
}

} // namespace

TFindFrame::TFindFrame(QWidget *parent)
    : QWidget(parent), m_edit(new QLineEdit(this)), m_button(new QToolButton(this))
{
    m_edit->setObjectName(QStringLiteral("cmbeFind"));
    m_edit->setText(Placeholder);
    m_edit->installEventFilter(this);
    m_button->setAutoRaise(true);
    m_button->setFocusPolicy(Qt::NoFocus);
    setPicture(false);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_button);

    connect(m_edit, &QLineEdit::textChanged, this, &TFindFrame::updateLook);
    connect(m_edit, &QLineEdit::textChanged, this, &TFindFrame::onTextChanged);
    updateLook();
    connect(m_button, &QToolButton::clicked, this, &TFindFrame::onButtonClicked);
}

void TFindFrame::bind(VSTGrid *grid, Qt::CaseSensitivity mode)
{
    m_grid = grid;
    m_mode = mode;
}

bool TFindFrame::isSearchEmpty() const
{
    const QString text = m_edit->text();
    return text == Placeholder || text.trimmed().isEmpty();
}

void TFindFrame::applySearch()
{
    if (m_grid)
        m_grid->vstModel().applySearch(m_edit->text(), m_mode);
}

void TFindFrame::showAll()
{
    if (m_grid)
        m_grid->vstModel().showAll();
}

bool TFindFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_edit) {
        if (event->type() == QEvent::FocusIn)
            onEnter();
        else if (event->type() == QEvent::FocusOut)
            onExit();
    }
    return QWidget::eventFilter(watched, event);
}

void TFindFrame::onEnter()
{
    m_tag = 1;
    if (m_edit->text().compare(Placeholder, Qt::CaseInsensitive) == 0)
        m_edit->clear();
}

void TFindFrame::onExit()
{
    m_tag = 0;
    if (m_edit->text().trimmed().isEmpty())
        setTextQuietly(Placeholder);
}

void TFindFrame::onTextChanged()
{
    if (m_tag != 1)
        return;
    if (m_grid)
        m_grid->clearSelection();
    const bool searching = !m_edit->text().trimmed().isEmpty();
    setPicture(searching);
    if (searching)
        applySearch();
    else
        showAll();
}

void TFindFrame::onButtonClicked()
{
    setTextQuietly(Placeholder);
    setPicture(false);
    showAll();
    if (m_grid)
        m_grid->setFocus();
}

void TFindFrame::setPicture(bool clear)
{
    m_clearPicture = clear;
    m_button->setIcon(drawnIcon(clear));
}

// The placeholder is the edit's own text, so it is greyed the way a hint would be.
void TFindFrame::updateLook()
{
    QPalette palette = m_edit->palette();
    const bool placeholder = m_edit->text() == Placeholder;
    palette.setColor(QPalette::Text,
                     placeholder ? palette.color(QPalette::Disabled, QPalette::Text)
                                 : QApplication::palette(m_edit).color(QPalette::Text));
    m_edit->setPalette(palette);
}

// Text set by the box itself is no search: the change rule is for what the user types.
void TFindFrame::setTextQuietly(const QString &text)
{
    {
        const QSignalBlocker blocker(m_edit);
        m_edit->setText(text);
    }
    updateLook();
}

} // namespace ListForms
