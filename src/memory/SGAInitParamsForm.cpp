#include "SGAInitParamsForm.h"

#include "core/Formatters.h"
#include "core/MainDM.h"
#include "core/Modal.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace Memory {

namespace {

struct ParamText
{
    const char *name;
    const char *label;
    int advice; // a TAdviceKind, or -1
};

// In the order of TSGAInitParamsForm::Param.
const ParamText paramTexts[] = {
    {"sga_target", "sga_target:", int(TAdviceKind::SgaTarget)},
    {"sga_max_size", "sga_max_size:", -1},
    {"db_cache_size", "db_cache_size:", int(TAdviceKind::BufferCache)},
    {"shared_pool_size", "shared_pool_size:", int(TAdviceKind::SharedPool)},
    {"large_pool_size", "large_pool_size:", -1},
    {"java_pool_size", "java_pool_size:", int(TAdviceKind::JavaPool)},
    {"streams_pool_size", "streams_pool_size:", int(TAdviceKind::StreamsPool)},
    {"log_buffer", "log_buffer_size:", -1},
};

constexpr qint32 R9 = 900000000;
constexpr qint32 R92 = 902000000;
constexpr qint32 R10 = 1000000000;
constexpr qint32 R102 = 1002000000;

} // namespace

TSGAInitParamsForm::TSGAInitParamsForm(QWidget *parent)
    : TMemParamsDialog(QStringLiteral("Параметры инициализации SGA"),
                       QStringLiteral("Изменить параметры инициализации SGA?"), parent)
    , m_total(new QLabel(QStringLiteral("0 байт"), this))
{
    for (int i = 0; i < ParamCount; ++i) {
        m_labels[i] = new QLabel(QString::fromUtf8(paramTexts[i].label), this);
        m_sizes[i] = addSizeEdit();
        grid()->addWidget(m_labels[i], i, 0);
        grid()->addWidget(m_sizes[i]->edit(), i, 1);
        grid()->addWidget(m_sizes[i]->unit(), i, 2);
        if (paramTexts[i].advice >= 0) {
            m_advice[i] = new QToolButton(this);
            m_advice[i]->setText(QStringLiteral("Совет"));
            m_advice[i]->setToolTip(QStringLiteral("Совет сервера по размеру"));
            grid()->addWidget(m_advice[i], i, 3);
            const auto param = Param(i);
            connect(m_advice[i], &QToolButton::clicked, this, [this, param] { TakeAdvice(param); });
        }
    }
    grid()->addWidget(new QLabel(QStringLiteral("Общая сумма:"), this), ParamCount, 0);
    grid()->addWidget(m_total, ParamCount, 1, 1, 3);
    grid()->setColumnStretch(1, 1);

    const qint32 version = Core::MainDM->ServerVersion;
    if (version < R9) {
        m_sizes[pSgaMaxSize]->setEnabled(false);
        m_labels[pDbCacheSize]->setText(QStringLiteral("db_block_buffers"));
        m_sizes[pDbCacheSize]->unit()->setCurrentIndex(0);
        m_sizes[pDbCacheSize]->unit()->hide();
        m_advice[pDbCacheSize]->hide();
        cmbScope()->setEnabled(false);
        try {
            m_blockSize =
                Core::MainDM->GetParamValue(QStringLiteral("db_block_size")).toLongLong();
        } catch (const std::exception &) {
            m_blockSize = 0; // the total then leaves the buffers out
        }
    }
    if (version < R92) {
        m_advice[pSharedPoolSize]->setEnabled(false);
        m_advice[pJavaPoolSize]->setEnabled(false);
    }
    if (version < R10) {
        m_sizes[pStreamsPoolSize]->setEnabled(false);
        m_advice[pStreamsPoolSize]->setEnabled(false);
        m_sizes[pSgaTarget]->setEnabled(false);
    }
    if (version < R102) {
        m_advice[pSgaTarget]->setEnabled(false);
        m_advice[pStreamsPoolSize]->setEnabled(false);
    }
    Reload();
}

void TSGAInitParamsForm::Execute()
{
    TSGAInitParamsForm dialog;
    Core::execModal(dialog);
}

void TSGAInitParamsForm::LoadValues()
{
    const qint32 version = Core::MainDM->ServerVersion;
    m_server.clear();
    QStringList names;
    for (const ParamText &text : paramTexts)
        names << QString::fromLatin1(text.name);
    ReadDeferred(names);
    for (int i = 0; i < ParamCount; ++i) {
        const auto param = Param(i);
        if ((param == pSgaMaxSize && version < R9) ||
            ((param == pStreamsPoolSize || param == pSgaTarget) && version < R10))
            continue;
        if (param == pDbCacheSize && version < R9) {
            const qint64 buffers =
                Core::MainDM->GetParamValue(QStringLiteral("db_block_buffers")).toLongLong();
            m_server[i] = buffers;
            m_sizes[i]->edit()->setText(QString::number(buffers));
            continue;
        }
        const qint64 bytes =
            Core::MainDM->GetParamValue(QString::fromLatin1(paramTexts[i].name)).toLongLong();
        m_server[i] = bytes;
        m_sizes[i]->setBytes(bytes);
    }
    ValuesChanged();
}

void TSGAInitParamsForm::ValuesChanged()
{
    m_total->setText(Core::FormatSize(Total()));
}

qint64 TSGAInitParamsForm::sizeBytes(Param param) const
{
    if (param == pDbCacheSize && Core::MainDM->ServerVersion < R9)
        return m_sizes[param]->edit()->text().toLongLong();
    return m_sizes[param]->bytes();
}

qint64 TSGAInitParamsForm::Total() const
{
    const qint32 version = Core::MainDM->ServerVersion;
    if (version >= R10 && sizeBytes(pSgaTarget) > 0)
        return sizeBytes(pSgaTarget);
    qint64 total = version >= R9 ? sizeBytes(pDbCacheSize) : sizeBytes(pDbCacheSize) * m_blockSize;
    for (Param param : {pSharedPoolSize, pLargePoolSize, pJavaPoolSize, pLogBuffer})
        total += sizeBytes(param);
    if (version >= R10)
        total += sizeBytes(pStreamsPoolSize);
    return total;
}

bool TSGAInitParamsForm::changed(Param param) const
{
    return sizeBytes(param) != m_server.value(param);
}

QStringList TSGAInitParamsForm::Statements() const
{
    const qint32 version = Core::MainDM->ServerVersion;
    QStringList statements;
    auto add = [&](Param param) {
        if (changed(param))
            statements << SetStatement(QString::fromLatin1(paramTexts[param].name),
                                       m_sizes[param]->clause());
    };
    if (version >= R9)
        add(pSgaMaxSize);
    if (version >= R10) {
        add(pStreamsPoolSize);
        add(pSgaTarget);
    }
    if (version < R9)
        statements << QStringLiteral("ALTER SYSTEM SET db_block_buffers=") +
                          m_sizes[pDbCacheSize]->edit()->text();
    else
        add(pDbCacheSize);
    for (Param param : {pSharedPoolSize, pLargePoolSize, pJavaPoolSize, pLogBuffer})
        add(param);
    return statements;
}

void TSGAInitParamsForm::TakeAdvice(Param param)
{
    if (!m_advice[param] || paramTexts[param].advice < 0)
        return;
    double recommended = 0;
    if (!TAdviceForm::Execute(TAdviceKind(paramTexts[param].advice), recommended))
        return;
    m_sizes[param]->setBytes(qint64(recommended) * 1048576);
    Changed();
}

} // namespace Memory
