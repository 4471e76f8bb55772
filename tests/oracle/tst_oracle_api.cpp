#include "oracle/Session.h"

#include <QtTest>

class TestOracleApi : public QObject
{
    Q_OBJECT

private slots:
    void errorTextCarriesCode_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        QTest::newRow("942") << 942 << "table or view does not exist"
                             << "ORA-00942: table or view does not exist";
        QTest::newRow("28001") << 28001 << "the password has expired"
                               << "ORA-28001: the password has expired";
    }
    void errorTextCarriesCode()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        const Oracle::OracleError error = Oracle::OracleError::make(code, message);
        QCOMPARE(error.code(), code);
        QCOMPARE(error.text(), expected);
    }

    void columnLookupIgnoresCase()
    {
        Oracle::ResultSet rs;
        rs.columns = {{"SID", Oracle::ColumnType::Integer}, {"SERIAL#", Oracle::ColumnType::Integer}};
        QCOMPARE(rs.columnIndex("serial#"), 1);
        QCOMPARE(rs.columnIndex("USERNAME"), -1);
    }
};

QTEST_GUILESS_MAIN(TestOracleApi)
#include "tst_oracle_api.moc"
