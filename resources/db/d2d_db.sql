-- The device-link database ("d2d_db.sqlite") as the application package carries it; the first
-- start copies it into Documents/D2D_Files. The same text makes the tables at run time when that
-- copy failed, so every statement here must be safe to run again (IF NOT EXISTS) and no comment
-- may hold a semicolon.
--
-- Keys are plain INTEGER PRIMARY KEY columns: a new row gets the largest key plus one, and the
-- program predicts keys that way, so never add AUTOINCREMENT. UserType is TEXT: the history
-- query compares it with the integer 1, which text affinity turns into the text "1".

CREATE TABLE IF NOT EXISTS d2d_userinfo (
    DeviceID TEXT PRIMARY KEY,
    UserName TEXT,
    UserIcon TEXT,
    GroupID INTEGER,
    DeviceType TEXT,
    UserType TEXT,
    UserSex TEXT,
    LastUpdateDate TEXT,
    LastConnectDate REAL
);

CREATE TABLE IF NOT EXISTS d2d_messageinfo (
    MessageID INTEGER PRIMARY KEY,
    MessageType INTEGER,
    SenderDeviceID TEXT,
    RecieverDeviceID TEXT,
    MessageText TEXT,
    MessageDate TEXT,
    RecievedMessageID INTEGER
);

-- A chat pages through the messages exchanged with one device, in either direction.
CREATE INDEX IF NOT EXISTS d2d_messageinfo_sender ON d2d_messageinfo (SenderDeviceID);
CREATE INDEX IF NOT EXISTS d2d_messageinfo_reciever ON d2d_messageinfo (RecieverDeviceID);

CREATE TABLE IF NOT EXISTS d2d_picinfo (
    PicID INTEGER PRIMARY KEY,
    MessageID INTEGER,
    PicUrl TEXT,
    RecievedPicID INTEGER
);

CREATE INDEX IF NOT EXISTS d2d_picinfo_message ON d2d_picinfo (MessageID);
