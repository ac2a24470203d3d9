-- The empty company database that ships beside the program.
CREATE TABLE podjetja (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ime nvarchar(100),
    naslov nvarchar(100),
    e_mail nvarchar(60),
    davcna nvarchar(8),
    pogodba nvarchar(9),
    k_ime nvarchar(40),
    k_priimek nvarchar(40),
    k_tel nvarchar(30),
    smtp nvarchar(40),
    user_required bit,
    username nvarchar(40),
    pwd nvarchar(30),
    port smallint,
    sec_type nvarchar(8) DEFAULT 'BREZ'
);
CREATE TABLE datumi (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    davcna nvarchar(8),
    datum nvarchar(10)
);
-- The register's own random identifier (keys its entries in the credential store), written by
-- the program when it first opens the file, so every copy of this empty file gets its own.
CREATE TABLE namestitev (
    ID INTEGER PRIMARY KEY CHECK (ID = 1),
    oznaka nvarchar(38) NOT NULL,
    stari_kljuci bit NOT NULL DEFAULT 0
);
