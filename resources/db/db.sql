-- The main database as the application package carries it; the first start copies it into
-- Documents. Keys are plain INTEGER PRIMARY KEY columns: a new row gets the largest key plus one,
-- and the album service predicts keys that way, so never add AUTOINCREMENT. Columns that hold
-- numbers as text (coordinates, star ratings, the backup flag) are TEXT so they read back as
-- written.

CREATE TABLE pelmora_photo (
    pID INTEGER PRIMARY KEY,
    aID INTEGER,
    cid INTEGER,
    eid INTEGER,
    isTemp INTEGER,
    pTitle TEXT,
    pTag TEXT,
    pDescription TEXT,
    pStar TEXT,
    pCreateDate TEXT,
    pModifyDate TEXT,
    pOriginFilepath TEXT,
    pModifyFilepath TEXT,
    platitude TEXT,
    plongitude TEXT,
    attribute_01 TEXT,
    attribute_02 TEXT,
    attribute_03 TEXT,
    attribute_04 TEXT,
    attribute_05 TEXT
);

-- Every album screen lists the photos of one album (category), temporary photos apart.
CREATE INDEX pelmora_photo_cid ON pelmora_photo (cid, isTemp);

CREATE TABLE pelmora_album (
    aID INTEGER PRIMARY KEY,
    aName TEXT,
    aDescription TEXT,
    aIcon INTEGER,
    aViewStyle INTEGER,
    aSortType INTEGER,
    aCreateDate TEXT,
    aModifyDate TEXT,
    aColorType TEXT,
    aIsLock INTEGER,
    aPass TEXT,
    aPath TEXT,
    aconID INTEGER,
    sNumber INTEGER,
    attribute_01 TEXT,
    attribute_02 TEXT,
    attribute_03 TEXT,
    attribute_04 TEXT,
    attribute_05 TEXT
);

CREATE TABLE trevask_category (
    cid INTEGER PRIMARY KEY,
    cname TEXT,
    cdescription TEXT,
    ccreatedate TEXT
);

CREATE TABLE trevask_condition (
    aconid INTEGER PRIMARY KEY,
    actype INTEGER,
    cid INTEGER
);

CREATE TABLE pelmora_album_sort (
    aID INTEGER PRIMARY KEY,
    sNumber INTEGER
);

-- One row of settings; only pid 1 is ever written. The hint board shows until the user asks
-- never to see it again.
CREATE TABLE pelmora_setting (
    pid INTEGER PRIMARY KEY,
    show_hint INTEGER,
    show_advertisement INTEGER
);

INSERT INTO pelmora_setting (pid, show_hint, show_advertisement) VALUES (1, 1, 1);
