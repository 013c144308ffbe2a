// The lock screen's run-time flags, all off at start: whether the password was entered since the
// application last went inactive, whether an album browser opened from the home screen is open,
// and whether the album picker is open. Nothing here is stored. Main thread only.
#pragma once

class RuntimeStatusDO {
public:
    bool hasInputedPassword() const { return m_hasInputedPassword; }
    void setHasInputedPassword(bool hasInputedPassword) {
        m_hasInputedPassword = hasInputedPassword;
    }
    bool needLock() const { return m_needLock; }
    void setNeedLock(bool needLock) { m_needLock = needLock; }
    bool checkPasswordAnyway() const { return m_checkPasswordAnyway; }
    void setCheckPasswordAnyway(bool checkPasswordAnyway) {
        m_checkPasswordAnyway = checkPasswordAnyway;
    }

private:
    bool m_hasInputedPassword = false;
    bool m_needLock = false;
    bool m_checkPasswordAnyway = false;
};
