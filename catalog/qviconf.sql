-- The configuration database (qviconf.db), shipped empty beside the program.
CREATE TABLE Profiles (
  ID          INTEGER PRIMARY KEY AUTOINCREMENT,
  Name        TEXT,
  DisplayName TEXT,
  PIndex      INTEGER
);
CREATE TABLE Params (
  ProfilID INTEGER,
  Section  TEXT,
  Name     TEXT,
  Value    TEXT,
  DataType TEXT
);
