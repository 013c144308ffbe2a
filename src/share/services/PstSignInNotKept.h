// The end of a sign-in that the service allowed but the secret store did not keep: the sharer
// holds no user and reports the sign-in as failed, saying why.
#pragma once

class PstSharer;

void pstSignInNotKept(PstSharer& sharer);
