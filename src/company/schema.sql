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
-- One row per list the company's mail server accepted: what went out and the server's receipt.
CREATE TABLE oddaje (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    davcna nvarchar(8) NOT NULL,
    datum nvarchar(10) NOT NULL,
    stevilka nvarchar(4) NOT NULL,
    datoteka nvarchar(255) NOT NULL,
    vrstic integer NOT NULL,
    znesek nvarchar(40) NOT NULL,
    sha256 nvarchar(64) NOT NULL,
    sha256_seznama nvarchar(64) NOT NULL,
    message_id nvarchar(255) NOT NULL,
    odgovor text NOT NULL,
    cas_utc nvarchar(20) NOT NULL,
    cas_lokalno nvarchar(25) NOT NULL,
    verzija nvarchar(20) NOT NULL,
    porocilo text NOT NULL DEFAULT '',
    kopija text NOT NULL DEFAULT ''
);
CREATE INDEX oddaje_seznam ON oddaje (davcna, sha256_seznama);
-- The register's own random identifier (keys its entries in the credential store), written by
-- the program when it first opens the file, so every copy of this empty file gets its own.
CREATE TABLE namestitev (
    ID INTEGER PRIMARY KEY CHECK (ID = 1),
    oznaka nvarchar(38) NOT NULL,
    stari_kljuci bit NOT NULL DEFAULT 0
);
