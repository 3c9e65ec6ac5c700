#pragma once
// The program's embedded pictures: image files plus one resource document,
// placed in the toolkit's in-memory file system and loaded into its XML
// resource loader. Every bitmap is known to the loader as
// "CQuarnImageView::" + image name.

#include <string>
#include <vector>

// Adds the PNG and GIF image handlers and the resource loader's bitmap
// handler, then calls InitImageResource. Returns false when the resource
// document could not be loaded.
bool RegisterImageHandlers();

// Makes sure the in-memory file system exists, stores the image files and the
// resource document there and loads the document into the resource loader.
bool InitImageResource();

// The names of the images the global context loads at start-up, in the order
// it loads them (every image but the two splash pictures).
const std::vector<std::string>& ContextImageNames();

// The prefix under which the resource loader knows every image.
inline const char kImageResourcePrefix[] = "CQuarnImageView::";
