#include "platform/startup/DisplayAnswer.h"

// The Windows desktop is part of the system: there is no display server
// that could take a connection and never answer.
DisplayAnswer::DisplayAnswer(const QString &) {}

DisplayAnswer::~DisplayAnswer() = default;
