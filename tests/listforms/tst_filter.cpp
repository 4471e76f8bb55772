#include "listforms/FilterForm.h"
#include "listforms/ListQuery.h"
#include "listforms/QviAppFilter.h"

#include "core/Modal.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace ListForms;

Q_DECLARE_METATYPE(QVector<ListForms::TFilterPreset>)
Q_DECLARE_METATYPE(QVector<ListForms::TQviAppFilterField>)

namespace {

TQviAppFilterField condition(const QString &expr, TFieldType type, const QString &op,
                             const QVariant &value = {})
{
    return {expr, type, value, op, false};
}

TQviAppFilterField ignored(const QString &expr)
{
    return {expr, ftString, {}, {}, true};
}

// "name:type=value" for every parameter, in order.
QString paramsText(const ListQuery &query)
{
    QStringList parts;
    for (const TQueryParam &p : query.params()) {
        const QString value = p.Value.typeId() == QMetaType::QDateTime
                                  ? p.Value.toDateTime().toString(Qt::ISODate)
                                  : p.Value.toString();
        parts.append(QStringLiteral("%1:%2=%3").arg(p.Name, FieldTypeName(p.DataType), value));
    }
    return parts.join(QLatin1Char(';'));
}

const QString kSessions = QStringLiteral("SELECT s.sid FROM v$session s WHERE s.type LIKE :2\r\n"
                                         "ORDER BY 2");

TFilterCatalog sessionsCatalog(bool withDefaultRow)
{
    TFilterCatalog catalog;
    catalog.Presets = {{2, "Активные", "s.status = 'ACTIVE'"},
                       {1, "Пользовательские", "s.type = 'USER'"}};
    if (withDefaultRow)
        catalog.Presets.append({0, "", "ROWNUM <= 1000"});
    catalog.Fields = {{"s.username", "Пользователь", ""},
                      {"s.sid", "SID", "ftInteger"},
                      {"s.logon_time", "Вход", "ftDateTime"}};
    return catalog;
}

QLineEdit *textEditor(TFilterForm &form, int i)
{
    return qobject_cast<QLineEdit *>(form.editor(i));
}

QDateEdit *dateEditor(TFilterForm &form, int i)
{
    return qobject_cast<QDateEdit *>(form.editor(i));
}

QStringList items(const QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out.append(box->itemText(i));
    return out;
}

} // namespace

class TestFilter : public QObject
{
    Q_OBJECT

private slots:
    void rewritesTheQuery_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("preFilter");
        QTest::addColumn<QVector<TFilterPreset>>("presets");
        QTest::addColumn<QVector<TQviAppFilterField>>("fields");
        QTest::addColumn<QString>("expectedSql");
        QTest::addColumn<QString>("expectedParams");

        const QVector<TFilterPreset> presets = {{0, "", "ROWNUM <= 1000"},
                                                {1, "first", "c = 1"},
                                                {2, "second", "status = 'OPEN'"},
                                                {3, "blank", "   "}};
        const QDateTime when(QDate(2024, 5, 6), QTime(0, 0));

        QTest::newRow("text contains, before ORDER BY")
            << kSessions << -1 << presets
            << QVector<TQviAppFilterField>{condition("s.username", ftString, "Содержит", "sys")}
            << "SELECT s.sid FROM v$session s WHERE s.type LIKE :2\r\n"
               "/* FILTER START */\r\n"
               " AND UPPER(s.username) LIKE UPPER(:F1)\r\n"
               "/* FILTER END */\r\n"
               "ORDER BY 2"
            << "2:ftString=%;F1:ftString=%sys%";
        QTest::newRow("no WHERE gets one")
            << "SELECT a FROM t\r\nORDER BY 1" << -1 << presets
            << QVector<TQviAppFilterField>{condition("n", ftInteger, "Равно", "10")}
            << "SELECT a FROM t\r\n/* FILTER START */\r\n WHERE n = :F1\r\n/* FILTER END */\r\n"
               "ORDER BY 1"
            << "F1:ftInteger=10";
        QTest::newRow("WHERE of a subquery: new outer WHERE at the end")
            << "SELECT * FROM (SELECT a FROM t WHERE b = 1) x" << -1 << presets
            << QVector<TQviAppFilterField>{condition("x.a", ftString, "Пусто", "")}
            << "SELECT * FROM (SELECT a FROM t WHERE b = 1) x/* FILTER START */\r\n"
               " WHERE x.a IS NULL\r\n/* FILTER END */\r\n"
            << "";
        QTest::newRow("before GROUP BY, value with % unchanged")
            << "SELECT owner, COUNT(*) n FROM dba_objects WHERE status = 'VALID'\r\n"
               "GROUP BY owner\r\nORDER BY 2 DESC"
            << -1 << presets
            << QVector<TQviAppFilterField>{condition("owner", ftString, "Содержит", "%SYS")}
            << "SELECT owner, COUNT(*) n FROM dba_objects WHERE status = 'VALID'\r\n"
               "/* FILTER START */\r\n AND UPPER(owner) LIKE UPPER(:F1)\r\n"
               "/* FILTER END */\r\nGROUP BY owner\r\nORDER BY 2 DESC"
            << "F1:ftString=%SYS";
        QTest::newRow("GROUP BY of a subquery is passed over")
            << "SELECT * FROM (SELECT owner, COUNT(*) n FROM t GROUP BY owner) WHERE n > 1"
            << -1 << presets
            << QVector<TQviAppFilterField>{condition("owner", ftString, "Равно", "SYS")}
            << "SELECT * FROM (SELECT owner, COUNT(*) n FROM t GROUP BY owner) WHERE n > 1"
               "/* FILTER START */\r\n AND UPPER(owner) = UPPER(:F1)\r\n/* FILTER END */\r\n"
            << "F1:ftString=SYS";
        QTest::newRow("outer GROUP BY after a subquery WHERE")
            << "SELECT a, COUNT(*) FROM (SELECT a FROM t WHERE b = 1) GROUP BY a" << -1
            << presets << QVector<TQviAppFilterField>{condition("a", ftInteger, ">", "5")}
            << "SELECT a, COUNT(*) FROM (SELECT a FROM t WHERE b = 1) /* FILTER START */\r\n"
               " WHERE a > :F1\r\n/* FILTER END */\r\nGROUP BY a"
            << "F1:ftInteger=5";
        QTest::newRow("ORDER BY inside parentheses is passed over")
            << "SELECT * FROM t WHERE a IN (SELECT b FROM u ORDER BY b)" << -1 << presets
            << QVector<TQviAppFilterField>{condition("c", ftString, "Не пусто")}
            << "SELECT * FROM t WHERE a IN (SELECT b FROM u ORDER BY b)/* FILTER START */\r\n"
               " AND c IS NOT NULL\r\n/* FILTER END */\r\n"
            << "";
        QTest::newRow("preset only")
            << "SELECT a FROM t WHERE b = 1" << 2 << presets << QVector<TQviAppFilterField>{}
            << "SELECT a FROM t WHERE b = 1/* FILTER START */\r\n AND status = 'OPEN'\r\n"
               "/* FILTER END */\r\n"
            << "";
        QTest::newRow("preset and condition")
            << "SELECT a FROM t\r\nORDER BY 1" << 1 << presets
            << QVector<TQviAppFilterField>{condition("x", ftString, "Не содержит", "ab")}
            << "SELECT a FROM t\r\n/* FILTER START */\r\n WHERE c = 1\r\n"
               " AND UPPER(x) NOT LIKE UPPER(:F1)\r\n/* FILTER END */\r\nORDER BY 1"
            << "F1:ftString=%ab%";
        QTest::newRow("nothing chosen: the PIndex 0 row, no field conditions")
            << "SELECT a FROM t WHERE b = 1" << 0 << presets
            << QVector<TQviAppFilterField>{condition("x", ftString, "Равно", "1")}
            << "SELECT a FROM t WHERE b = 1/* FILTER START */\r\n AND ROWNUM <= 1000\r\n"
               "/* FILTER END */\r\n"
            << "";
        QTest::newRow("nothing chosen and no PIndex 0 row: no block")
            << "SELECT a FROM t WHERE b = 1" << 0 << QVector<TFilterPreset>{presets[1]}
            << QVector<TQviAppFilterField>{} << "SELECT a FROM t WHERE b = 1" << "";
        QTest::newRow("blank preset condition adds nothing")
            << "SELECT a FROM t" << 3 << presets << QVector<TQviAppFilterField>{}
            << "SELECT a FROM t" << "";
        QTest::newRow("parameters count every condition, IS NULL too")
            << "SELECT a FROM t" << -1 << presets
            << QVector<TQviAppFilterField>{condition("a", ftString, "Пусто"), ignored("q"),
                                           condition("b", ftString, "Содержит", " x ")}
            << "SELECT a FROM t/* FILTER START */\r\n"
               " WHERE a IS NULL AND UPPER(b) LIKE UPPER(:F2)\r\n/* FILTER END */\r\n"
            << "F2:ftString=% x %";
        QTest::newRow("numbers and dates without UPPER")
            << "SELECT a FROM t WHERE 1 = 1" << -1 << presets
            << QVector<TQviAppFilterField>{condition("n", ftFloat, ">=", "1,5"),
                                           condition("d", ftDateTime, "<", when),
                                           condition("l", ftLargeint, "Не равно", "7")}
            << "SELECT a FROM t WHERE 1 = 1/* FILTER START */\r\n"
               " AND n >= :F1 AND d < :F2 AND l <> :F3\r\n/* FILTER END */\r\n"
            << "F1:ftFloat=1,5;F2:ftDateTime=2024-05-06T00:00:00;F3:ftLargeint=7";
        QTest::newRow("other text types compare as typed")
            << "SELECT a FROM t WHERE 1 = 1" << -1 << presets
            << QVector<TQviAppFilterField>{condition("w", ftWideString, "Содержит", "ab"),
                                           condition("v", ftWideString, "Равно", "Ab")}
            << "SELECT a FROM t WHERE 1 = 1/* FILTER START */\r\n"
               " AND w LIKE :F1 AND v = :F2\r\n/* FILTER END */\r\n"
            << "F1:ftString=%ab%;F2:ftWideString=Ab";
        QTest::newRow("previous block and its parameters removed")
            << "SELECT a FROM t\r\n/* FILTER START */\r\n WHERE UPPER(x) LIKE UPPER(:F1)\r\n"
               "/* FILTER END */\r\nORDER BY 1"
            << 0 << QVector<TFilterPreset>{} << QVector<TQviAppFilterField>{}
            << "SELECT a FROM t\r\nORDER BY 1" << "1:ftString=x;FX:ftString=y;F0:ftInteger=0";
    }
    void rewritesTheQuery()
    {
        QFETCH(QString, sql);
        QFETCH(int, preFilter);
        QFETCH(QVector<TFilterPreset>, presets);
        QFETCH(QVector<TQviAppFilterField>, fields);
        QFETCH(QString, expectedSql);
        QFETCH(QString, expectedParams);

        ListQuery query;
        query.setSql(sql);
        if (sql == kSessions)
            query.addParam("2", ftString, "%");
        if (sql.contains("FILTER START")) {
            query.addParam("1", ftString, "x");
            query.addParam("F1", ftString, "%old%");
            query.addParam("FX", ftString, "y");
            query.addParam("F0", ftInteger, 0);
            query.addParam("F12", ftInteger, 3);
        }
        TFilterCatalog catalog;
        catalog.Presets = presets;
        TQviAppFilter filter;
        filter.Fields = fields;
        ApplyFilter(catalog, preFilter, query, filter);
        QCOMPARE(query.sql(), expectedSql);
        QCOMPARE(paramsText(query), expectedParams);
    }

    void reapplyingReplacesTheBlock()
    {
        TFilterCatalog catalog = sessionsCatalog(false);
        ListQuery query;
        query.setSql(kSessions);
        query.addParam("2", ftString, "%");
        TQviAppFilter first;
        first.Fields = {condition("s.username", ftString, "Содержит", "sys"),
                        condition("s.sid", ftInteger, ">", "10")};
        ApplyFilter(catalog, 2, query, first);
        TQviAppFilter second;
        second.Fields = {condition("s.sid", ftInteger, "<", "5")};
        ApplyFilter(catalog, -1, query, second);

        ListQuery fresh;
        fresh.setSql(kSessions);
        fresh.addParam("2", ftString, "%");
        ApplyFilter(catalog, -1, fresh, second);
        QCOMPARE(query.sql(), fresh.sql());
        QCOMPARE(paramsText(query), paramsText(fresh));
        QCOMPARE(paramsText(query), QString("2:ftString=%;F1:ftInteger=5"));
    }

    void operatorsByKind_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("operators");
        const QStringList text = {"Содержит", "Не содержит", "Равно", "Не равно", "Пусто",
                                  "Не пусто"};
        const QStringList ordered = {"Равно", "Не равно", ">", "<", ">=", "<=", "Пусто",
                                     "Не пусто"};
        QTest::newRow("empty is text") << "" << text;
        QTest::newRow("ftString") << "ftString" << text;
        QTest::newRow("ftSmallint is text") << "ftSmallint" << text;
        QTest::newRow("ftInteger") << "ftInteger" << ordered;
        QTest::newRow("ftFloat") << "ftFloat" << ordered;
        QTest::newRow("ftLargeint") << "ftLargeint" << ordered;
        QTest::newRow("ftDate") << "ftDate" << ordered;
        QTest::newRow("ftDateTime") << "ftDateTime" << ordered;
        QTest::newRow("ftTimeStamp is text") << "ftTimeStamp" << text;
    }
    void operatorsByKind()
    {
        QFETCH(QString, type);
        QFETCH(QStringList, operators);
        QCOMPARE(FilterOperators(FilterKindOf(FieldTypeFromName(type))), operators);
    }

    void dialogShowsPresetsAndFields()
    {
        TFilterCatalog catalog = sessionsCatalog(true);
        ListQuery query;
        query.setSql(kSessions);
        TQviAppFilter filter;
        QStringList presets, labels, textOperators, numberOperators;
        QString title;
        bool dateEditor = false;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TFilterForm &>(dialog);
            title = form.windowTitle();
            presets = items(form.presetBox());
            for (const QLabel *label : form.findChildren<QLabel *>())
                labels.append(label->text());
            textOperators = items(form.operatorBox(0));
            numberOperators = items(form.operatorBox(1));
            dateEditor = qobject_cast<QDateEdit *>(form.editor(2)) != nullptr;
            return int(QDialog::Rejected);
        });
        QVERIFY(!ExecFilterDialog(catalog, query, filter));
        QCOMPARE(title, QString("Фильтр"));
        QCOMPARE(presets, QStringList({"Нет", "Пользовательские", "Активные"}));
        for (const char *label : {"Предустановленный фильтр:", "Фильтр по полям:",
                                  "Пользователь:", "SID:", "Вход:"})
            QVERIFY2(labels.contains(QString::fromUtf8(label)), label);
        QCOMPARE(textOperators.first(), QString("Содержит"));
        QCOMPARE(numberOperators.first(), QString("Равно"));
        QVERIFY(dateEditor);
        // Cancelling changes neither the query nor the filter's state.
        QCOMPARE(query.sql(), kSessions);
        QVERIFY(!filter.Active);
        QCOMPARE(filter.PreFilter, 0);
        QCOMPARE(filter.Fields.size(), 3);
        for (const TQviAppFilterField &field : filter.Fields)
            QVERIFY(field.Ignored);
    }

    void confirmedChoiceIsAppliedAndShownAgain()
    {
        TFilterCatalog catalog = sessionsCatalog(false);
        ListQuery query;
        query.setSql(kSessions);
        query.addParam("2", ftString, "%");
        TQviAppFilter filter;
        {
            Core::ModalHandlerGuard guard([&](QDialog &dialog) {
                auto &form = dynamic_cast<TFilterForm &>(dialog);
                form.presetBox()->setCurrentIndex(2); // "Активные", PIndex 2
                textEditor(form, 0)->setText(" sys ");
                textEditor(form, 1)->setText("10");
                form.operatorBox(1)->setCurrentText(">=");
                dateEditor(form, 2)->setDate(QDate(2024, 1, 31));
                form.operatorBox(2)->setCurrentText("<");
                form.btnOK()->click();
                return form.result();
            });
            QVERIFY(ExecFilterDialog(catalog, query, filter));
        }
        QVERIFY(filter.Active);
        QCOMPARE(filter.PreFilter, 2);
        QCOMPARE(filter.Fields[0].Value, QVariant(" sys "));
        QCOMPARE(filter.Fields[0].Operator, QString("Содержит"));
        QCOMPARE(filter.Fields[1].Value, QVariant("10"));
        QCOMPARE(filter.Fields[2].Value, QVariant(QDateTime(QDate(2024, 1, 31), QTime(0, 0))));
        QCOMPARE(query.sql(), QString("SELECT s.sid FROM v$session s WHERE s.type LIKE :2\r\n"
                                      "/* FILTER START */\r\n"
                                      " AND s.status = 'ACTIVE'\r\n"
                                      " AND UPPER(s.username) LIKE UPPER(:F1)"
                                      " AND s.sid >= :F2 AND s.logon_time < :F3\r\n"
                                      "/* FILTER END */\r\nORDER BY 2"));
        QCOMPARE(paramsText(query), QString("2:ftString=%;F1:ftString=% sys %;"
                                            "F2:ftInteger=10;F3:ftDateTime=2024-01-31T00:00:00"));
        QCOMPARE(BindValueOf(ftInteger, query.params()[2].Value), QVariant(qlonglong(10)));

        // Reopening shows the choice; "Очистить" and "Установить" remove every condition.
        QString shownText, shownNumber, shownOperator, shownPreset;
        QDate shownDate;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TFilterForm &>(dialog);
            shownPreset = form.presetBox()->currentText();
            shownText = textEditor(form, 0)->text();
            shownNumber = textEditor(form, 1)->text();
            shownOperator = form.operatorBox(1)->currentText();
            shownDate = dateEditor(form, 2)->date();
            form.btnClear()->click();
            if (form.presetBox()->currentIndex() != 0 || !textEditor(form, 0)->text().isEmpty()
                || TFilterForm::hasDate(dateEditor(form, 2))
                || form.operatorBox(1)->currentIndex() != 0)
                return int(QDialog::Rejected);
            form.btnOK()->click();
            return form.result();
        });
        QVERIFY(ExecFilterDialog(catalog, query, filter));
        QCOMPARE(shownPreset, QString("Активные"));
        QCOMPARE(shownText, QString(" sys "));
        QCOMPARE(shownNumber, QString("10"));
        QCOMPARE(shownOperator, QString(">="));
        QCOMPARE(shownDate, QDate(2024, 1, 31));
        QVERIFY(!filter.Active);
        QCOMPARE(filter.PreFilter, 0);
        QCOMPARE(query.sql(), kSessions);
        QCOMPARE(paramsText(query), QString("2:ftString=%"));
    }

    void emptyEditorCountsOnlyForNullTests_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("active");
        QTest::addColumn<QString>("block");
        QTest::newRow("blanks are no value") << "   " << "Содержит" << false << "";
        QTest::newRow("Пусто with an empty editor") << "" << "Пусто" << true
                                                    << " AND s.username IS NULL\r\n";
        QTest::newRow("Не пусто with blanks") << "  " << "Не пусто" << true
                                              << " AND s.username IS NOT NULL\r\n";
    }
    void emptyEditorCountsOnlyForNullTests()
    {
        QFETCH(QString, text);
        QFETCH(QString, op);
        QFETCH(bool, active);
        QFETCH(QString, block);
        TFilterCatalog catalog = sessionsCatalog(false);
        ListQuery query;
        query.setSql(kSessions);
        TQviAppFilter filter;
        Core::ModalHandlerGuard guard([&](QDialog &dialog) {
            auto &form = dynamic_cast<TFilterForm &>(dialog);
            textEditor(form, 0)->setText(text);
            form.operatorBox(0)->setCurrentText(op);
            return int(QDialog::Accepted);
        });
        QVERIFY(ExecFilterDialog(catalog, query, filter));
        QCOMPARE(filter.Active, active);
        QCOMPARE(filter.PreFilter, active ? -1 : 0);
        QCOMPARE(filter.Fields[0].Ignored, !active);
        const QString expected = block.isEmpty()
                                     ? kSessions
                                     : QString("SELECT s.sid FROM v$session s WHERE s.type LIKE "
                                               ":2\r\n/* FILTER START */\r\n%1/* FILTER END */"
                                               "\r\nORDER BY 2")
                                           .arg(block);
        QCOMPARE(query.sql(), expected);
        QVERIFY(query.params().isEmpty());
    }

    void nothingChosenAppliesTheDefaultRow()
    {
        TFilterCatalog catalog = sessionsCatalog(true);
        ListQuery query;
        query.setSql(kSessions);
        TQviAppFilter filter;
        Core::ModalHandlerGuard guard([](QDialog &) { return int(QDialog::Accepted); });
        QVERIFY(ExecFilterDialog(catalog, query, filter));
        QVERIFY(!filter.Active);
        QCOMPARE(query.sql(), QString("SELECT s.sid FROM v$session s WHERE s.type LIKE :2\r\n"
                                      "/* FILTER START */\r\n AND ROWNUM <= 1000\r\n"
                                      "/* FILTER END */\r\nORDER BY 2"));
    }

    void bindValuesTakeTheParameterType_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QVariant>("bound");
        QTest::newRow("integer text") << "ftInteger" << QVariant("10") << QVariant(qlonglong(10));
        QTest::newRow("integer not a number goes as typed")
            << "ftInteger" << QVariant("ten") << QVariant("ten");
        QTest::newRow("float with a point") << "ftFloat" << QVariant("1.5") << QVariant(1.5);
        QTest::newRow("null stays null") << "ftInteger" << QVariant() << QVariant();
        QTest::newRow("text") << "ftString" << QVariant(qlonglong(5)) << QVariant("5");
        QTest::newRow("date")
            << "ftDate" << QVariant(QDate(2024, 1, 2))
            << QVariant(QDateTime(QDate(2024, 1, 2), QTime(0, 0)));
    }
    void bindValuesTakeTheParameterType()
    {
        QFETCH(QString, type);
        QFETCH(QVariant, value);
        QFETCH(QVariant, bound);
        QCOMPARE(BindValueOf(FieldTypeFromName(type), value), bound);
    }
};

QTEST_MAIN(TestFilter)
#include "tst_filter.moc"
