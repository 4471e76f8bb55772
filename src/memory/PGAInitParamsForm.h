#pragma once

#include "MemParamsDialog.h"

#include <QMap>

class QComboBox;
class QLabel;
class QToolButton;

namespace Memory {

// The work-area parameters: the PGA target with the server's advice, the *_area_size sizes
// and the work-area policy, changed with ALTER SYSTEM statements for the ones edited.
class TPGAInitParamsForm : public TMemParamsDialog
{
    Q_OBJECT

public:
    enum Param {
        pPgaAggregateTarget,
        pSortAreaSize,
        pHashAreaSize,
        pBitmapMergeAreaSize,
        pCreateBitmapAreaSize,
        ParamCount
    };

    explicit TPGAInitParamsForm(QWidget *parent = nullptr);

    static void Execute();

    TSizeEdit *Size(Param param) const { return m_sizes[param]; }
    QComboBox *cmbWorkareaSizePolicy() const { return m_policy; }
    QToolButton *btnAdvice() const { return m_advice; }

    QStringList Statements() const override;
    void TakeAdvice();

protected:
    void LoadValues() override;

private:
    TSizeEdit *m_sizes[ParamCount];
    QComboBox *m_policy;
    QToolButton *m_advice;
    QMap<int, qint64> m_server;
    QString m_serverPolicy;
};

} // namespace Memory
