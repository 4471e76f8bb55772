#pragma once

#include <QString>

// Every name, value and password that a generator writes into SQL goes through these, so that
// no typed or fetched text can change what a statement does. Plain names stay bare, so generated
// scripts read as an administrator would write them.
namespace Core::Sql {

// A plain Oracle identifier: a letter, then letters, digits, "_", "$" or "#", upper case, at most
// 128 characters, and not a reserved word.
bool isPlainIdentifier(const QString &name);

// The name bare when plain, else in double quotes (embedded quotes doubled, so the text can only
// ever be one identifier).
QString name(const QString &identifier);

// owner.object with each part written by name().
QString qualifiedName(const QString &owner, const QString &object);

// A text literal: single quotes, embedded quotes doubled.
QString text(const QString &value);

// A password as typed: bare when it is a plain identifier in any case, else in double quotes.
QString password(const QString &typed);

// The statement with the secrets after IDENTIFIED BY (and the old one after REPLACE) shown as
// ***, for the operation log.
QString maskSecrets(const QString &statement);

} // namespace Core::Sql
