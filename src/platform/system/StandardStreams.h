#pragma once

// Standard input and output as plain bytes on every system: a script line
// ends in "\n" and a dump is written as it is, so that dumps made on Windows
// compare byte for byte with those made elsewhere.
namespace StandardStreams {

void makeBinary();

} // namespace StandardStreams
