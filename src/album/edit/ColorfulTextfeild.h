// ColorfulTextfeild: the text field class of the photo info form's title. It draws its text as a
// plain text field does; it exists so that the form's title field has a class of its own.
#pragma once

#include "platform/ui/TextField.h"

class ColorfulTextfeild : public platform::TextField {
    Q_OBJECT
public:
    explicit ColorfulTextfeild(const QRectF& frame = {}, QObject* parent = nullptr)
        : platform::TextField(frame, parent) {}
};
