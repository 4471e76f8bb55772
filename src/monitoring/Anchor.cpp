// Anchor so the library has a translation unit before its forms arrive.
