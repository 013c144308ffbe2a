/*
 * Makes the one helper on the first call and returns it afterwards.
 */
#include "share/sharers/Pst.h"

Pst& Pst::currentHelper() {
    static Pst instance;
    return instance;
}
