// The Facebook and Renren sharers, each pointed at its fake service, as ClientSubjects.
#pragma once

#include "share/ClientSharerFixture.h"

namespace sharetest {

ClientSubject facebookSubject();
ClientSubject renrenSubject();

}  // namespace sharetest
