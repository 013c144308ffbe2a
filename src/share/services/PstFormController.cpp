/*
 * Builds and runs a form screen of labelled text fields and switches, one row per field in the
 * given order. The constructor sets the title and the Done and Cancel buttons, which call
 * validateForm and cancel. loadView builds the rows and keeps each control in a map by field key.
 * Values live in m_fields until the view loads and in the controls afterwards, and valueForKey
 * reads whichever applies. The validate, save and cancel actions are callbacks that the form only
 * calls. While sending, the form refuses validation, takes no touches and answers Escape with
 * cancel.
 */
#include "share/services/PstFormController.h"

#include "platform/core/Bundle.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/BaselineLayout.h"
#include "platform/ui/KeyRouter.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform;

namespace {

// Layout in points: rows are 44 high with a one-point gap, the text field is 24 high and centred
// in its row, and labels are 100 wide.
constexpr qreal kMargin = 10;
constexpr qreal kRowHeight = 44;
constexpr qreal kFieldHeight = 24;
constexpr qreal kLabelWidth = 100;
constexpr qreal kTop = 20;

}  // namespace

PstFormController::PstFormController(const QString& title, const QString& rightButtonTitle,
                                     QList<PstFormField> fields, const QString& footer,
                                     QObject* parent)
    : ViewController(parent),
      m_rightButtonTitle(rightButtonTitle),
      m_fields(std::move(fields)),
      m_footer(footer) {
    setTitle(title);
    auto* done = new BarButtonItem(rightButtonTitle, BarButtonItem::Style::Done, this);
    done->setTargetAction(this, [this] { validateForm(); });
    navigationItem()->setRightBarButtonItem(done);
    auto* cancelItem = new BarButtonItem(localizedString(QStringLiteral("Cancel")),
                                         BarButtonItem::Style::Bordered, this);
    cancelItem->setTargetAction(this, [this] { cancel(); });
    navigationItem()->setLeftBarButtonItem(cancelItem);
}

void PstFormController::loadView() {
    auto* root = new View(
        QRectF(0, 0, Window::kScreenWidth, Window::kScreenHeight - Window::kStatusBarHeight - 44));
    root->setBackgroundColor(QColor(0xdd, 0xe1, 0xe8));
    qreal y = kTop;
    const qreal width = Window::kScreenWidth - 2 * kMargin;
    for (const PstFormField& field : m_fields) {
        // Rows and their contents join the view tree as subviews; a QObject parent alone shows
        // nothing.
        auto* row = new View(QRectF(kMargin, y, width, kRowHeight));
        row->setBackgroundColor(Qt::white);
        root->addSubview(row);
        auto* label = new Label(QRectF(kMargin, 0, kLabelWidth, kRowHeight));
        label->setText(field.label);
        row->addSubview(label);
        if (field.type == PstFormField::Type::Switch) {
            // The switch sits 90 points in from the row's right edge; a value of "1" turns it on,
            // and any other value leaves it off.
            auto* toggle = new Switch(QRectF(width - 90, 8, 80, 28));
            toggle->setOn(field.value == QLatin1String("1"));
            row->addSubview(toggle);
            m_switches.insert(field.key, toggle);
        } else {
            // For example, on a 320-wide screen width is 300, so the field starts at x 110, is 180
            // wide and sits at y 10 in its row.
            auto* text =
                new TextField(QRectF(kLabelWidth + kMargin, (kRowHeight - kFieldHeight) / 2,
                                     width - kLabelWidth - 2 * kMargin, kFieldHeight));
            text->setText(field.value);
            text->setSecureTextEntry(field.type == PstFormField::Type::SecureText);
            text->setDelegate(this);
            row->addSubview(text);
            BaselineLayout::placeOnLabelBaseline(text, label);
            m_textFields.insert(field.key, text);
        }
        // Each row advances y by its height plus one point; with three fields the footer starts at
        // 20 + 3 × 45 + 10 = 165.
        y += kRowHeight + 1;
    }
    if (!m_footer.isEmpty()) {
        auto* footer = new Label(QRectF(kMargin, y + kMargin, width, kRowHeight));
        footer->setBackgroundColor(Qt::transparent);
        footer->setNumberOfLines(2);
        footer->setText(m_footer);
        root->addSubview(footer);
    }
    // Return on the last text field reads Go and submits; the other text fields read Next and move
    // on.
    const QList<TextField*> texts = textFieldsInOrder();
    for (TextField* text : texts) {
        text->setReturnKeyType(text == texts.last() ? ReturnKeyType::Go : ReturnKeyType::Next);
    }
    setView(root);
}

// Follows the order of m_fields rather than the map's key order, and leaves out switch fields.
QList<TextField*> PstFormController::textFieldsInOrder() const {
    QList<TextField*> texts;
    for (const PstFormField& field : m_fields) {
        if (TextField* text = m_textFields.value(field.key)) {
            texts.append(text);
        }
    }
    return texts;
}

bool PstFormController::textFieldShouldReturn(TextField* textField) {
    const QList<TextField*> texts = textFieldsInOrder();
    const qsizetype at = texts.indexOf(textField);
    // Return moves to the next text field; on the last one, or on a field not in the list, it
    // validates the form.
    if (at >= 0 && at + 1 < texts.size()) {
        texts[at + 1]->becomeFirstResponder();
    } else {
        validateForm();
    }
    // The field itself does nothing more: no end-on-exit, the keyboard stays.
    return false;
}

void PstFormController::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    // Focus goes to the first field only when it is a text field; if a switch comes first, no
    // field is focused.
    if (m_selectsFirstField && !m_fields.isEmpty()) {
        if (TextField* first = m_textFields.value(m_fields.first().key)) {
            first->becomeFirstResponder();
        }
    }
}

QString PstFormController::valueForKey(const QString& key) {
    // Before loadView no controls exist, so the value comes from the field list, and the first
    // field with the key wins.
    if (!isViewLoaded()) {
        for (const PstFormField& field : m_fields) {
            if (field.key == key) {
                return field.value;
            }
        }
        return {};
    }
    // A key with no control reads as empty.
    if (TextField* text = m_textFields.value(key)) {
        return text->text();
    }
    if (Switch* toggle = m_switches.value(key)) {
        return toggle->isOn() ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

void PstFormController::setValueForKey(const QString& value, const QString& key) {
    // Every field with the key is updated, so a later loadView shows the new value; controls that
    // are already loaded are set too.
    for (PstFormField& field : m_fields) {
        if (field.key == key) {
            field.value = value;
        }
    }
    if (TextField* text = m_textFields.value(key)) {
        text->setText(value);
    }
    if (Switch* toggle = m_switches.value(key)) {
        toggle->setOn(value == QLatin1String("1"));
    }
}

void PstFormController::beginSending() {
    setSending(true);
}

void PstFormController::endSending() {
    setSending(false);
}

void PstFormController::setSending(bool sending) {
    m_sending = sending;
    // The values stay as sent: the fields keep the caret but take no keys while the screen takes
    // no touches.
    if (isViewLoaded()) {
        // The view is disabled only once loaded, while Done is disabled either way; validateForm
        // also checks m_sending.
        view()->setUserInteractionEnabled(!sending);
    }
    if (BarButtonItem* done = navigationItem()->rightBarButtonItem()) {
        done->setEnabled(!sending);
    }
    answerEscape(sending);
}

void PstFormController::answerEscape(bool whileSending) {
    if (!isViewLoaded()) {
        return;
    }
    if (!whileSending) {
        // An empty handler removes the screen's Escape action once sending ends.
        KeyRouter::setScreenEscape(view(), {});
        return;
    }
    // The handler holds a QPointer, so an Escape after the form is gone does nothing.
    KeyRouter::setScreenEscape(view(), [form = QPointer<PstFormController>(this)] {
        if (form) {
            form->cancel();
        }
    });
}

void PstFormController::validateForm() {
    if (m_sending) {
        return;
    }
    // A validate callback, when set, takes over and decides whether to save; without one the form
    // saves directly.
    if (m_validate) {
        m_validate(this);
    } else {
        saveForm();
    }
}

void PstFormController::saveForm() {
    // Without a save callback, a validated form does nothing.
    if (m_save) {
        m_save(this);
    }
}

void PstFormController::cancel() {
    // The form does not close itself here; only the callback acts on a cancel.
    if (m_cancel) {
        m_cancel(this);
    }
}
