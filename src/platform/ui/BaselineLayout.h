// BaselineLayout: puts a text input beside a label so that what is typed is drawn on the label's
// baseline, whatever the two fonts, the input's border and its vertical alignment.
//
// A label centres its text in its frame; a text field draws its line from the top of its text
// area. Equal frames therefore leave the two baselines apart by a few points, more so with
// different fonts. Every screen with a label+input row places the input through here instead
// of with numbers of its own:
//
//   auto* caption = new Label(QRectF(8, y, 64, 36));
//   auto* field = new TextField(QRectF(72, y, 240, 28));
//   field->setFont(...);              // fonts first: the baselines depend on them
//   row->addSubview(caption);
//   row->addSubview(field);           // both in one tree (a window is not needed)
//   BaselineLayout::placeOnLabelBaseline(field, caption);
//
// Only the input's vertical position changes (its size, x and the label stay), so the row's
// frames still decide everything else.
#pragma once

#include <QRectF>

#include "platform/ui/Control.h"

namespace platform {

class Label;
class TextField;

class BaselineLayout {
public:
    BaselineLayout() = delete;

    // Moves `input` up or down so its text baseline lies on the first baseline of `label`.
    // Call again after changing either font or the label's frame.
    static void placeOnLabelBaseline(TextField* input, const Label* label);

    // Where a text field's one line starts in its text area: the field draws its text, its
    // placeholder and its cursor from here.
    static qreal lineTop(const QRectF& textArea, qreal lineHeight,
                         ContentVerticalAlignment alignment);
    // The baselines, in the view's bounds coordinates: the label's first line (where its first
    // text goes while it has none), and the field's text.
    static qreal labelBaseline(const Label& label);
    static qreal fieldBaseline(const TextField& field);
};

}  // namespace platform
