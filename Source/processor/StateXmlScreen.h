#pragma once

// Decides whether the XML inside a saved state's binary wrapping may be handed to the framework's
// parser: the parser recurses once per element level and expands what a document type defines, so
// crafted data could exhaust the stack. Only the plain markup our states consist of passes.
struct StateXmlScreen
{
    // Elements may nest this deep; our states use four levels.
    static constexpr int kMaxElementDepth = 32;

    static bool isSafeToParse (const void* data, int sizeInBytes);
};
