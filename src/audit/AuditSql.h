#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

// The AUDIT and NOAUDIT statements the audit option forms send, and the object options'
// encodings: the dictionary's "s/f" letters and the option dialog's "WORD=success/failure".
namespace Audit {

// Levels of one side of an option: not set, by access, by session (the dialogs' item order).
enum Level { NotSet = 0, ByAccess = 1, BySession = 2 };

// "BY ACCESS", "BY SESSION", or empty for NotSet.
QString LevelText(int level);
// The level of a dictionary text ("NOT SET", "BY ACCESS", "BY SESSION", any case).
int LevelOfText(const QString &text);
// The level of a code letter "-", "A", "S".
int LevelOfLetter(QChar letter);

// A statement or privilege option being added (old levels NotSet) or changed: for each side
// whose level changed, NOAUDIT of the old level when one was set, then AUDIT of the new one when
// one is set. The user list ("SCOTT,HR"), when not empty, follows BY.
QStringList OptionStatements(const QString &option, const QString &users, int oldSuccess,
                             int oldFailure, int newSuccess, int newFailure);
// Removing a statement or privilege option of the list.
QString OptionRemoveStatement(const QString &option, const QString &user);

// One object option in the dialog: the word and the two levels.
struct ObjectOption
{
    QString word;
    int success = NotSet;
    int failure = NotSet;
};

// The object options in the order of the list's columns; FLASHBACK (FBK) only with it.
struct OptionColumn
{
    const char *column;
    const char *word;
};
const QVector<OptionColumn> &ObjectOptionColumns();
// Whether FLASHBACK is an option on the server version.
bool HasFlashback(qint32 serverVersion);

// "SELECT=BY ACCESS/" from a word and a dictionary value "A/-"; and back.
QString OptionEntry(const ObjectOption &option);
ObjectOption OptionFromCode(const QString &word, const QString &code);
ObjectOption OptionFromEntry(const QString &entry);

// The dictionary's type of an object ('MATERIALIZED VIEW') as the dialog lists it (MVIEW), and
// back.
QString DialogObjectType(const QString &dictionaryType);
QString DictionaryObjectType(const QString &dialogType);

// What an AUDIT on the object is written ON: DIRECTORY name for a directory, else owner.object.
QString ObjectTarget(const QString &owner, const QString &object, const QString &type);
// The statements that take the object's options from the old entries to the new: only the
// sides whose level changed, so that options that do not apply to the type are never sent.
QStringList ObjectOptionStatements(const QString &target, const QStringList &oldEntries,
                                   const QStringList &newEntries);

} // namespace Audit
