#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

namespace ListForms {

class VSTGrid;

// The search box above a grid: hides the rows whose shown text does not contain what is typed.
// The box shows the placeholder as its own text while nothing is searched. Its tag is 1 while
// the edit has the focus; only typing then (not setting the text from code) searches.
class TFindFrame : public QWidget
{
    Q_OBJECT

public:
    static const QString Placeholder;

    explicit TFindFrame(QWidget *parent = nullptr);

    QLineEdit *cmbeFind() const { return m_edit; }
    QToolButton *button() const { return m_button; }
    int editTag() const { return m_tag; }
    bool showsClearPicture() const { return m_clearPicture; }

    void bind(VSTGrid *grid, Qt::CaseSensitivity mode = Qt::CaseInsensitive);
    VSTGrid *grid() const { return m_grid; }
    Qt::CaseSensitivity mode() const { return m_mode; }

    // True for the placeholder and for blanks.
    bool isSearchEmpty() const;
    void applySearch();
    void showAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onEnter();
    void onExit();
    void onTextChanged();
    void onButtonClicked();
    void setPicture(bool clear);
    void updateLook();
    void setTextQuietly(const QString &text);

    QLineEdit *m_edit;
    QToolButton *m_button;
    VSTGrid *m_grid = nullptr;
    Qt::CaseSensitivity m_mode = Qt::CaseInsensitive;
    int m_tag = 0;
    bool m_clearPicture = false;
};

} // namespace ListForms
