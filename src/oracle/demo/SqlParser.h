#pragma once

#include "SqlAst.h"
#include "SqlTokenizer.h"

namespace Oracle::Demo {

// Reads Oracle SQL into the syntax tree, failing as the server does (ORA-00936 missing
// expression, ORA-00923, ORA-00933, ORA-00907, ...). Bind placeholders are numbered in the
// order they appear, across everything one parser reads.
class SqlParser
{
public:
    explicit SqlParser(const QString &sql);

    // Whole statements: the text must end after them.
    Ast::QueryPtr parseQueryStatement();
    Ast::Dml parseDmlStatement();

    // Pieces, for the statement families that read their own syntax around expressions.
    Ast::ExprPtr parseExpression();
    QVector<Ast::ExprPtr> parseCallArguments(QStringList *names); // after the "("

    const Token &peek(int ahead = 0) const;
    const Token &next();
    bool acceptWord(const char *word);
    bool acceptOp(const char *op);
    void expectWord(const char *word, int errorCode = 905);
    void expectOp(const char *op, int errorCode);
    bool atEnd() const { return peek().type == Token::Type::End; }
    void expectEnd();
    int position() const { return m_pos; }
    void setPosition(int pos) { m_pos = pos; }
    const QString &sql() const { return m_sql; }
    // Reads a possibly dotted name: SYS.V_$SESSION, "Quoted".NAME
    Ast::Name parseName();
    // The text of the tokens in [from, to) without white space, as Oracle heads a column.
    QString headingText(int from, int to) const;

    // Names of the bind placeholders in order of appearance (upper case; "1" for :1).
    const QStringList &bindNames() const { return m_bindNames; }

private:
    Ast::QueryPtr parseQuery();
    Ast::SelectCore parseSelectCore();
    void parseSelectItems(Ast::SelectCore &core);
    void parseFrom(Ast::SelectCore &core);
    Ast::TableRef parseTableRef();
    QVector<Ast::OrderItem> parseOrderItems();
    Ast::ExprPtr parseOr();
    Ast::ExprPtr parseAnd();
    Ast::ExprPtr parseNot();
    Ast::ExprPtr parseComparison();
    Ast::ExprPtr parseAdditive();
    Ast::ExprPtr parseMultiplicative();
    Ast::ExprPtr parseUnary();
    Ast::ExprPtr parsePrimary();
    Ast::ExprPtr parseNameOrCall();
    Ast::ExprPtr parseCase();
    void parseWindow(Ast::Expr &call);
    Ast::ExprPtr make(Ast::Expr::Kind kind, int startToken);
    void finish(Ast::Expr &expr, int startToken) const;
    QString parseTypeName();
    bool isAliasWord(const Token &token) const;
    [[noreturn]] void fail(int code) const;

    QString m_sql;
    QVector<Token> m_tokens;
    int m_pos = 0;
    QStringList m_bindNames;
};

} // namespace Oracle::Demo
