#include "PGAInitParamsForm.h"

#include "AdviceForm.h"

#include "core/MainDM.h"
#include "core/Modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace Memory {

namespace {

// In the order of TPGAInitParamsForm::Param.
const char *const paramNames[] = {"pga_aggregate_target", "sort_area_size", "hash_area_size",
                                  "bitmap_merge_area_size", "create_bitmap_area_size"};

constexpr qint32 R9 = 900000000;

} // namespace

TPGAInitParamsForm::TPGAInitParamsForm(QWidget *parent)
    : TMemParamsDialog(QStringLiteral("Параметры инициализации PGA"),
                       QStringLiteral("Изменить параметры инициализации PGA?"), parent)
    , m_policy(new QComboBox(this))
    , m_advice(new QToolButton(this))
{
    for (int i = 0; i < ParamCount; ++i) {
        m_sizes[i] = addSizeEdit();
        grid()->addWidget(new QLabel(QString::fromLatin1(paramNames[i]) + QLatin1Char(':'), this),
                          i, 0);
        grid()->addWidget(m_sizes[i]->edit(), i, 1);
        grid()->addWidget(m_sizes[i]->unit(), i, 2);
    }
    m_advice->setText(QStringLiteral("Совет"));
    m_advice->setToolTip(QStringLiteral("Совет по установке размера PGA "));
    grid()->addWidget(m_advice, pPgaAggregateTarget, 3);
    m_policy->addItems({QStringLiteral("AUTO"), QStringLiteral("MANUAL")});
    grid()->addWidget(new QLabel(QStringLiteral("workarea_size_policy:"), this), ParamCount, 0);
    grid()->addWidget(m_policy, ParamCount, 1, 1, 2);
    grid()->setColumnStretch(1, 1);
    connect(m_advice, &QToolButton::clicked, this, &TPGAInitParamsForm::TakeAdvice);
    connect(m_policy, &QComboBox::currentIndexChanged, this, &TPGAInitParamsForm::Changed);

    if (Core::MainDM->ServerVersion < R9) {
        m_sizes[pPgaAggregateTarget]->setEnabled(false);
        m_advice->setEnabled(false);
        m_policy->setEnabled(false);
        cmbScope()->setEnabled(false);
    }
    Reload();
}

void TPGAInitParamsForm::Execute()
{
    TPGAInitParamsForm dialog;
    Core::execModal(dialog);
}

void TPGAInitParamsForm::LoadValues()
{
    QStringList names;
    for (const char *name : paramNames)
        names << QString::fromLatin1(name);
    ReadDeferred(names);
    m_server.clear();
    for (int i = 0; i < ParamCount; ++i) {
        const qint64 bytes = Core::MainDM->GetParamValue(names[i]).toLongLong();
        m_server[i] = bytes;
        m_sizes[i]->setBytes(bytes);
    }
    m_serverPolicy =
        Core::MainDM->GetParamValue(QStringLiteral("workarea_size_policy")).toString();
    m_policy->setCurrentIndex(m_policy->findText(m_serverPolicy.toUpper()));
}

QStringList TPGAInitParamsForm::Statements() const
{
    const bool scoped = Core::MainDM->ServerVersion >= R9;
    QStringList statements;
    auto add = [&](Param param) {
        if (m_sizes[param]->bytes() != m_server.value(param))
            statements << SetStatement(QString::fromLatin1(paramNames[param]),
                                       m_sizes[param]->clause());
    };
    if (scoped) {
        add(pPgaAggregateTarget);
        if (m_policy->currentIndex() >= 0 &&
            m_policy->currentText().compare(m_serverPolicy, Qt::CaseInsensitive) != 0)
            statements << SetStatement(QStringLiteral("workarea_size_policy"),
                                       m_policy->currentText());
    }
    for (Param param : {pSortAreaSize, pHashAreaSize, pBitmapMergeAreaSize, pCreateBitmapAreaSize})
        add(param);
    return statements;
}

void TPGAInitParamsForm::TakeAdvice()
{
    double recommended = 0;
    if (!TAdviceForm::Execute(TAdviceKind::PgaTarget, recommended))
        return;
    m_sizes[pPgaAggregateTarget]->setBytes(qint64(recommended * 1048576));
    Changed();
}

} // namespace Memory
