#include "TnsNames.h"

#include "ClientLibrary.h"
#include "OciSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

namespace Oracle::Oci {

namespace {

struct Token
{
    enum Kind { Word, Open, Close, Equals, Comma };
    Kind kind;
    QString text;
    int line;
    bool atLineStart; // begins in the first column, which starts a new entry
};

bool isReserved(QChar c)
{
    return c == QLatin1Char('(') || c == QLatin1Char(')') || c == QLatin1Char('=') ||
           c == QLatin1Char(',') || c == QLatin1Char('#') || c == QLatin1Char('"') ||
           c == QLatin1Char('\'');
}

QList<Token> tokenize(const QString &text)
{
    QList<Token> tokens;
    int line = 0;
    int lineStartPos = 0;
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\n')) {
            ++line;
            lineStartPos = ++i;
            continue;
        }
        if (c.isSpace()) {
            ++i;
            continue;
        }
        if (c == QLatin1Char('#')) {
            while (i < n && text.at(i) != QLatin1Char('\n'))
                ++i;
            continue;
        }
        const bool atLineStart = i == lineStartPos;
        switch (c.unicode()) {
        case '(':
            tokens.append({Token::Open, QStringLiteral("("), line, atLineStart});
            ++i;
            continue;
        case ')':
            tokens.append({Token::Close, QStringLiteral(")"), line, atLineStart});
            ++i;
            continue;
        case '=':
            tokens.append({Token::Equals, QStringLiteral("="), line, atLineStart});
            ++i;
            continue;
        case ',':
            tokens.append({Token::Comma, QStringLiteral(","), line, atLineStart});
            ++i;
            continue;
        default:
            break;
        }
        QString word;
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            // A quoted word ends at its closing quote or, unclosed, at the end of the line.
            for (++i; i < n && text.at(i) != c && text.at(i) != QLatin1Char('\n'); ++i) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                word += text.at(i);
            }
            if (i < n && text.at(i) == c)
                ++i;
        } else {
            for (; i < n && !text.at(i).isSpace() && !isReserved(text.at(i)); ++i) {
                if (text.at(i) == QLatin1Char('\\') && i + 1 < n)
                    ++i;
                word += text.at(i);
            }
        }
        tokens.append({Token::Word, word, line, atLineStart});
    }
    return tokens;
}

class AliasReader
{
public:
    void readFile(const QString &filePath, int depth)
    {
        const QString canonical = QFileInfo(filePath).canonicalFilePath();
        if (canonical.isEmpty() || depth > MaxTnsIncludeDepth || m_chain.contains(canonical))
            return;
        QFile file(canonical);
        if (!file.open(QIODevice::ReadOnly))
            return;
        const QString text = QString::fromUtf8(file.readAll());
        m_chain.insert(canonical);
        readEntries(tokenize(text), QFileInfo(canonical).absoluteDir(), depth);
        m_chain.remove(canonical);
    }

    QStringList aliases() const
    {
        QStringList list(m_aliases.begin(), m_aliases.end());
        std::sort(list.begin(), list.end());
        return list;
    }

private:
    void readEntries(const QList<Token> &tokens, const QDir &folder, int depth)
    {
        const int n = int(tokens.size());
        int i = 0;
        while (i < n) {
            const int start = i;
            QStringList keys;
            QString value;
            // An entry ends with its line: anything after the value on the same line spoils it.
            if (readKeys(tokens, i, keys) && readValue(tokens, i, value) &&
                (i >= n || tokens.at(i).atLineStart)) {
                if (keys.size() == 1 && keys.first() == QLatin1String("IFILE")) {
                    if (!value.isEmpty())
                        readFile(QDir::cleanPath(folder.absoluteFilePath(value)), depth + 1);
                } else {
                    for (const QString &key : std::as_const(keys))
                        m_aliases.insert(key);
                }
                continue;
            }
            // A malformed entry: go on with the next line that starts in the first column.
            i = std::max(i, start + 1);
            while (i < n && !tokens.at(i).atLineStart)
                ++i;
        }
    }

    // "A, B.WORLD =": one or more names separated by commas, up to the equals sign.
    static bool readKeys(const QList<Token> &tokens, int &i, QStringList &keys)
    {
        const int n = int(tokens.size());
        while (i < n && tokens.at(i).kind == Token::Word && !tokens.at(i).text.isEmpty()) {
            keys << tokens.at(i).text.toUpper();
            ++i;
            if (i < n && tokens.at(i).kind == Token::Comma) {
                ++i;
                continue;
            }
            if (i < n && tokens.at(i).kind == Token::Equals) {
                ++i;
                return true;
            }
            return false;
        }
        return false;
    }

    // A parenthesised value runs until its parentheses balance; any other value is the rest of
    // its line. A name in the first column inside an open value starts a new entry, as in the
    // client, so the unfinished value is dropped.
    static bool readValue(const QList<Token> &tokens, int &i, QString &value)
    {
        const int n = int(tokens.size());
        if (i >= n)
            return false;
        const Token &first = tokens.at(i);
        if (first.kind == Token::Open) {
            int depth = 0;
            for (; i < n; ++i) {
                const Token &t = tokens.at(i);
                if (depth > 0 && t.atLineStart && t.kind == Token::Word)
                    return false;
                if (t.kind == Token::Open)
                    ++depth;
                else if (t.kind == Token::Close && --depth == 0) {
                    ++i;
                    return true;
                }
            }
            return false;
        }
        if (first.kind != Token::Word || first.atLineStart)
            return false;
        QStringList words;
        for (; i < n && tokens.at(i).line == first.line; ++i)
            words << tokens.at(i).text;
        value = words.join(QString());
        return true;
    }

    QSet<QString> m_aliases;
    QSet<QString> m_chain; // the files being read, to stop include cycles
};

} // namespace

QStringList readTnsAliases(const QString &filePath)
{
    AliasReader reader;
    reader.readFile(filePath, 0);
    return reader.aliases();
}

QString tnsNamesFile()
{
    const QString fileName = QStringLiteral("tnsnames.ora");
    auto inFolder = [&](const QString &folder) {
        if (folder.isEmpty())
            return QString();
        const QString path = QDir(folder).filePath(fileName);
        return QFileInfo(path).isFile() ? path : QString();
    };

    QString found = inFolder(qEnvironmentVariable("TNS_ADMIN"));
    const QString oracleHome = qEnvironmentVariable("ORACLE_HOME");
    if (found.isEmpty() && !oracleHome.isEmpty())
        found = inFolder(QDir(oracleHome).filePath(QStringLiteral("network/admin")));
    if (found.isEmpty()) {
        // An Instant Client keeps its naming files beside itself; finding it means loading it.
        try {
            clientLibrary();
        } catch (const OracleError &) {
            return {};
        }
        found = inFolder(QDir(loadedClientFolder()).filePath(QStringLiteral("network/admin")));
    }
    return found;
}

QStringList tnsAliases()
{
    const QString file = tnsNamesFile();
    return file.isEmpty() ? QStringList() : readTnsAliases(file);
}

} // namespace Oracle::Oci
