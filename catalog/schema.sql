-- Tables of the catalogue (quvinta.db). Flags are the one-letter texts "T" and "F".
CREATE TABLE Forms (
  ID      INTEGER PRIMARY KEY,
  Caption TEXT
);
CREATE TABLE Grids (
  FormID    INTEGER NOT NULL,
  ID        INTEGER NOT NULL,
  DataSetID INTEGER NOT NULL,
  PRIMARY KEY (FormID, ID)
);
CREATE TABLE DataSets (
  ID  INTEGER PRIMARY KEY,
  SQL TEXT
);
CREATE TABLE Fields (
  DataSetID    INTEGER NOT NULL,
  Expr         TEXT,
  Alias        TEXT,
  SortIndex    INTEGER,
  SortDesc     TEXT,
  Enabled      TEXT,
  PIndex       INTEGER,
  Filter       TEXT,
  DisplayLabel TEXT,
  DataType     TEXT
);
CREATE INDEX FieldsByDataSet ON Fields (DataSetID, PIndex);
CREATE TABLE Params (
  DataSetID INTEGER NOT NULL,
  Name      TEXT,
  DataType  TEXT,
  Value,
  Pindex    INTEGER
);
CREATE INDEX ParamsByDataSet ON Params (DataSetID, Pindex);
CREATE TABLE Columns (
  FormID        INTEGER NOT NULL,
  GridID        INTEGER NOT NULL,
  FieldName     TEXT,
  Caption       TEXT,
  Hint          TEXT,
  Width         INTEGER,
  Visible       TEXT,
  DisplayFormat TEXT,
  Enabled       TEXT,
  PIndex        INTEGER
);
CREATE INDEX ColumnsByGrid ON Columns (FormID, GridID, PIndex);
CREATE TABLE Filters (
  DataSetID INTEGER NOT NULL,
  PIndex    INTEGER,
  Name      TEXT,
  Condition TEXT
);
CREATE INDEX FiltersByDataSet ON Filters (DataSetID, PIndex);
CREATE TABLE Conf (
  Section   TEXT NOT NULL,
  Name      TEXT NOT NULL,
  Value     TEXT,
  DataType  TEXT,
  ParamType TEXT NOT NULL
);
CREATE TABLE Strings (
  Eng TEXT PRIMARY KEY,
  Rus TEXT
);
