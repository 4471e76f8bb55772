#pragma once

#include "AdviceForm.h"
#include "MemParamsDialog.h"

#include <QMap>

class QLabel;
class QToolButton;

namespace Memory {

// The SGA size parameters with their units and total, the server's advice for five of them,
// and ALTER SYSTEM statements for the ones changed.
class TSGAInitParamsForm : public TMemParamsDialog
{
    Q_OBJECT

public:
    enum Param {
        pSgaTarget,
        pSgaMaxSize,
        pDbCacheSize,
        pSharedPoolSize,
        pLargePoolSize,
        pJavaPoolSize,
        pStreamsPoolSize,
        pLogBuffer,
        ParamCount
    };

    explicit TSGAInitParamsForm(QWidget *parent = nullptr);

    static void Execute();

    TSizeEdit *Size(Param param) const { return m_sizes[param]; }
    QLabel *Label(Param param) const { return m_labels[param]; }
    // Null for the parameters without advice.
    QToolButton *AdviceButton(Param param) const { return m_advice[param]; }
    QLabel *lTotal() const { return m_total; }

    // The bytes the parameters add up to: sga_target when it is set, else the pools.
    qint64 Total() const;
    QStringList Statements() const override;
    // Opens the advice of the parameter and takes its recommended size.
    void TakeAdvice(Param param);

protected:
    void LoadValues() override;
    void ValuesChanged() override;

private:
    qint64 sizeBytes(Param param) const;
    bool changed(Param param) const;

    TSizeEdit *m_sizes[ParamCount];
    QLabel *m_labels[ParamCount];
    QToolButton *m_advice[ParamCount] = {};
    QLabel *m_total;
    QMap<int, qint64> m_server;
    qint64 m_blockSize = 0;
};

} // namespace Memory
