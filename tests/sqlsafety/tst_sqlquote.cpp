/*
 * Data-driven Qt tests of the Core::Sql quoting helpers `name`, `text` and `password`, and of its
 * `maskSecrets` filter. Each `_data` slot builds a table of input and expected rows. The slot of
 * the same name then runs once per row, fetching both columns and comparing the helper's result
 * with the expected string.
 */
#include "core/SqlQuote.h"

#include <QtTest>

using namespace Core;

class TestSqlQuote : public QObject
{
    Q_OBJECT

private slots:
    void names_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "SCOTT" << "SCOTT";
        QTest::newRow("dollar and hash") << "OPS$JOHN#1" << "OPS$JOHN#1";
        // A single lower-case letter is enough to make the name quoted, so the mixed case survives
        // as written.
        QTest::newRow("lower case keeps its case") << "Scott" << "\"Scott\"";
        QTest::newRow("blank") << "MY USER" << "\"MY USER\"";
        QTest::newRow("leading digit") << "1USER" << "\"1USER\"";
        QTest::newRow("reserved word") << "SELECT" << "\"SELECT\"";
        QTest::newRow("cyrillic") << "ПОЛЬЗОВАТЕЛЬ" << "\"ПОЛЬЗОВАТЕЛЬ\"";
        // The embedded double quote is doubled inside the quotes, so the rest of the input stays
        // part of one identifier.
        QTest::newRow("quote cannot close the name")
            << "X\" IDENTIFIED BY Y --" << "\"X\"\" IDENTIFIED BY Y --\"";
        // An empty input still comes back wrapped in double quotes.
        QTest::newRow("empty") << "" << "\"\"";
    }
    void names()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Sql::name(input), expected);
    }

    void texts_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Text is wrapped in single quotes even when nothing in it needs escaping.
        QTest::newRow("plain") << "/u01/oradata/users01.dbf" << "'/u01/oradata/users01.dbf'";
        QTest::newRow("quote doubled") << "O'Brien" << "'O''Brien'";
        // Doubling the quote keeps the whole input, semicolon and comment marker included, inside
        // one literal.
        QTest::newRow("injection stays a text") << "x'; DROP USER SYS --"
                                                << "'x''; DROP USER SYS --'";
    }
    void texts()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Sql::text(input), expected);
    }

    void passwords_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        // Unlike `name`, which quotes "Scott", a plain mixed-case password is left bare.
        QTest::newRow("plain keeps case") << "Tiger1" << "Tiger1";
        QTest::newRow("symbol") << "pa$$w0rd!" << "\"pa$$w0rd!\"";
        QTest::newRow("leading digit") << "1abc" << "\"1abc\"";
        QTest::newRow("blank") << "two words" << "\"two words\"";
    }
    void passwords()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(Sql::password(input), expected);
    }

    void masking_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("expected");
        QTest::newRow("create") << "CREATE USER A IDENTIFIED BY secret DEFAULT TABLESPACE USERS"
                                << "CREATE USER A IDENTIFIED BY *** DEFAULT TABLESPACE USERS";
        // The quoted password, with its blank and its doubled quote, is skipped as one token and
        // replaced by a single ***.
        QTest::newRow("quoted with blanks") << "ALTER USER A IDENTIFIED BY \"a b\"\"c\" ACCOUNT UNLOCK"
                                            << "ALTER USER A IDENTIFIED BY *** ACCOUNT UNLOCK";
        // The old password after REPLACE is masked as well, and keywords in lower case are still
        // recognised.
        QTest::newRow("replace old") << "alter user a identified by new1 replace old1"
                                     << "alter user a identified by *** replace ***";
        QTest::newRow("role") << "CREATE ROLE R IDENTIFIED BY rpw;" << "CREATE ROLE R IDENTIFIED BY ***;";
        // REPLACE here is a function call with no preceding IDENTIFIED BY, so the statement passes
        // through unchanged.
        QTest::newRow("nothing secret") << "SELECT replace(a, 'x') FROM t"
                                        << "SELECT replace(a, 'x') FROM t";
        // The VALUES keyword stays, and the quoted verifier, including its doubled quote and
        // semicolon, becomes one ***.
        QTest::newRow("stored verifier") << "ALTER USER SCOTT IDENTIFIED BY VALUES 'S:A1;''B2'"
                                         << "ALTER USER SCOTT IDENTIFIED BY VALUES ***";
        // IDENTIFIED without BY carries no secret, so nothing is masked.
        QTest::newRow("externally") << "ALTER USER A IDENTIFIED EXTERNALLY"
                                    << "ALTER USER A IDENTIFIED EXTERNALLY";
    }
    void masking()
    {
        QFETCH(QString, statement);
        QFETCH(QString, expected);
        QCOMPARE(Sql::maskSecrets(statement), expected);
    }
};

QTEST_GUILESS_MAIN(TestSqlQuote)
#include "tst_sqlquote.moc"
