// A sharer for tests whose service is a script: what send() reports (finish, fail, fail and
// stop, cancel, nothing, or finish twice), whether it needs a sign-in (the base's form fields in
// the secret store and a user file) and whether it can follow. Outcomes arrive from the event
// loop, as a service's answer would. Instances register under the application's sharer class
// names so the sharer list builds them; a name without a script builds nothing.
#pragma once

#include <QMap>
#include <QStringList>

#include "share/services/PstSharer.h"

class ScriptedSharer : public PstSharer {
    Q_OBJECT
public:
    enum class Outcome { Finish, Fail, FailAndStop, Cancel, Silent, FinishTwice };
    struct Script {
        Script(Outcome outcome = Outcome::Finish) : outcome(outcome) {}  // NOLINT: a table entry
        Outcome outcome;
        bool requiresSignIn = false;
        QString followingUserName;  // empty: cannot follow
    };

    explicit ScriptedSharer(const QString& name, Script script, QObject* parent = nullptr);

    // Sets the scripts by class name and registers a factory for each of the application's
    // sharer names (again at every call); the list then builds one sharer per scripted name.
    static void setScripts(const QMap<QString, Script>& scripts);
    // Names of the sharers that sent, in order, with the title each posted.
    static QStringList& sendLog();

    QString sharerTitle() const override { return m_name + QStringLiteral(" Title"); }
    QString sharerId() const override { return m_name; }
    bool canShareImage() const override { return true; }
    bool requiresAuthentication() const override { return m_script.requiresSignIn; }
    bool haveUserInfo() const override { return m_script.requiresSignIn; }
    bool canFollow() const override { return !m_script.followingUserName.isEmpty(); }
    QString FollowingUserName() const override { return m_script.followingUserName; }
    bool send() override;
    int sendCount() const { return m_sendCount; }

private:
    QString m_name;
    Script m_script;
    int m_sendCount = 0;
};
