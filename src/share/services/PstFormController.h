// PstFormController: the sharing framework's simple form, a grouped list of fields (text, secure
// text, switch) built from field descriptions, with a right button that runs the form's validate
// step; the validate step decides whether to save, and saving runs the save step. The sharers
// use it for their login and share forms. Values are read by field key. Main thread only.
// Return in a text field works as the phone's Next and Go keys: on to the next text field, and
// from the last one the right button's step, exactly as a tap on that button.
// A form sends once: between beginSending and endSending (a request is out) it takes no keys or
// taps, its right button is disabled and validateForm does nothing. Its left button stays usable,
// and Escape then presses it, so the user can give the request up from the bar or the keyboard.
#pragma once

#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>

#include "platform/ui/TextFieldDelegate.h"
#include "platform/ui/ViewController.h"

namespace platform {
class Switch;
class TextField;
class View;
}  // namespace platform

struct PstFormField {
    enum class Type { Text, SecureText, Switch };
    QString label;
    QString key;
    Type type = Type::Text;
    QString value;  // the starting value ("1" turns a switch on)
};

class PstFormController : public platform::ViewController, public platform::TextFieldDelegate {
    Q_OBJECT
public:
    using Step = std::function<void(PstFormController*)>;

    PstFormController(const QString& title, const QString& rightButtonTitle,
                      QList<PstFormField> fields, const QString& footer, QObject* parent = nullptr);

    QList<PstFormField> fields() const { return m_fields; }
    QString footer() const { return m_footer; }
    void setValidateStep(Step step) { m_validate = std::move(step); }
    void setSaveStep(Step step) { m_save = std::move(step); }
    void setCancelStep(Step step) { m_cancel = std::move(step); }
    // Makes the first field take the keyboard once the form shows.
    void setSelectsFirstField(bool selects) { m_selectsFirstField = selects; }

    // The entered value of a field ("1" or "0" for a switch); empty for an unknown key.
    QString valueForKey(const QString& key);
    void setValueForKey(const QString& value, const QString& key);
    // The right button: the validate step, or saving when there is none; nothing while sending.
    void validateForm();
    void beginSending();
    void endSending();
    bool isSending() const { return m_sending; }
    // Runs the save step.
    void saveForm();
    // The left button.
    void cancel();

    // TextFieldDelegate: the form is its text fields' delegate.
    bool textFieldShouldReturn(platform::TextField* textField) override;

protected:
    void loadView() override;
    void viewDidAppear(bool animated) override;

private:
    void setSending(bool sending);
    // Escape presses the left button while the form sends (the presented screen it shows in
    // answers it, KeyRouter::setScreenEscape), and reaches the fields as any key otherwise.
    void answerEscape(bool whileSending);
    // The text fields in the order of the fields.
    QList<platform::TextField*> textFieldsInOrder() const;

    QString m_rightButtonTitle;
    QList<PstFormField> m_fields;
    QString m_footer;
    Step m_validate;
    Step m_save;
    Step m_cancel;
    bool m_selectsFirstField = false;
    bool m_sending = false;
    QMap<QString, QPointer<platform::TextField>> m_textFields;
    QMap<QString, QPointer<platform::Switch>> m_switches;
};
