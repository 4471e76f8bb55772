/*
 * Reads whether the instance allows the Diagnostic Pack and uses the answer in two places: a
 * yes/no question before a command that uses the pack, and a label on the status line of list
 * forms derived from TPackListForm. DiagnosticPackState is the only reader, and both the question
 * and the label call it afresh each time, so a change of the parameter on the server shows at the
 * next command or refresh. Nothing is cached between calls.
 */
#include "DiagnosticPack.h"

#include "core/DialogForm.h"
#include "core/MainDM.h"
#include "listforms/BaseForm.h"

#include <QBoxLayout>
#include <QLabel>

namespace Diagnostics {

namespace {

const QString packParameter = QStringLiteral("control_management_pack_access");
constexpr qint32 release11 = 1100000000;

} // namespace

PackState DiagnosticPackState()
{
    PackState state;
    // With no main data module, or a server below release 11, the state stays Unknown with an
    // empty value; callers treat that as the instance saying nothing, so there is no question and
    // no label.
    if (!Core::MainDM || Core::MainDM->ServerVersion < release11)
        return state;
    try {
        state.value = Core::MainDM->GetParamValue(packParameter).toString();
    } catch (const Oracle::OracleError &) {
        return state;
    }
    // A case-insensitive substring test: "DIAGNOSTIC+TUNING" or "diagnostic" gives Enabled, while
    // "NONE" or "TUNING" gives Disabled.
    state.access = state.value.contains(QLatin1String("DIAGNOSTIC"), Qt::CaseInsensitive)
                       ? PackAccess::Enabled
                       : PackAccess::Disabled;
    return state;
}

bool ConfirmDiagnosticPackUse()
{
    const PackState state = DiagnosticPackState();
    // Only Disabled asks; Unknown and Enabled both go on without a question.
    if (state.access != PackAccess::Disabled)
        return true;
    // An empty value is shown as NONE, and the value is HTML-escaped because the message carries
    // font markup.
    return Core::AskYesNo(
               QStringLiteral("Параметр %1 = <font color=red>%2</font> не включает "
                              "DIAGNOSTIC: сервер сообщает, что пакет диагностики (Diagnostic "
                              "Pack) не разрешён к использованию. Снимки AWR, отчёты AWR и "
                              "анализ ADDM относятся к этому отдельно лицензируемому пакету, и "
                              "их использование фиксируется сервером.<br><br>Всё равно "
                              "продолжить?")
                   .arg(packParameter,
                        (state.value.isEmpty() ? QStringLiteral("NONE") : state.value)
                            .toHtmlEscaped())) == Core::TDialogForm::ResultYes;
}

// The label is parented to the panel that holds the base form's row count, so it sits on the same
// status line.
TPackListForm::TPackListForm(QWidget *parent)
    : TBaseForm(parent)
    , m_packLabel(new QLabel(lRowCount()->parentWidget()))
{
    m_packLabel->setObjectName(QStringLiteral("lPackAccess"));
    m_packLabel->setTextFormat(Qt::PlainText);
    m_packLabel->hide();
    QWidget *panel = m_packLabel->parentWidget();
    // Only a box layout gets the separator and the label; otherwise the label stays hidden and
    // unplaced and m_separator stays null, which updatePackLabel checks.
    if (auto *status = qobject_cast<QBoxLayout *>(panel->layout())) {
        // After the filter state, before the stretch at the end.
        const int at = status->indexOf(lFilter()) + 1;
        // With the base status line of row count, separator, update time, separator, filter and
        // stretch, the filter is at 4, so the separator goes in at 5 and the label at 6, ahead of
        // the stretch.
        m_separator = new QLabel(QStringLiteral("  |  "), panel);
        m_separator->hide();
        status->insertWidget(at, m_separator);
        status->insertWidget(at + 1, m_packLabel);
    }
}

bool TPackListForm::actRefreshExecute()
{
    // The base refresh runs first; the label is updated whether or not loading succeeded, and the
    // load result is passed through.
    const bool loaded = TBaseForm::actRefreshExecute();
    updatePackLabel();
    return loaded;
}

void TPackListForm::updatePackLabel()
{
    const PackState state = DiagnosticPackState();
    // Unknown hides both the label and its separator.
    const bool known = state.access != PackAccess::Unknown;
    m_packLabel->setVisible(known);
    if (m_separator)
        m_separator->setVisible(known);
    // Starting from the panel's palette puts the text back to normal colour when an Enabled state
    // follows a red Disabled one.
    QPalette palette = m_packLabel->parentWidget()->palette();
    if (state.access == PackAccess::Disabled) {
        m_packLabel->setText(QStringLiteral("Diagnostic Pack: не разрешён (%1 = %2)")
                                 .arg(packParameter, state.value));
        palette.setColor(QPalette::WindowText, Qt::red);
    } else {
        m_packLabel->setText(QStringLiteral("Diagnostic Pack: разрешён"));
    }
    m_packLabel->setPalette(palette);
}

} // namespace Diagnostics
