// "vokdev img run SCRIPT": the raster access and image display routines by
// their names, in the script form of "gk run" (numbers, "texts", [arrays],
// @names). A stream argument is the file's name as a text: the file is
// opened on first use and stays open until the script ends. Records the
// routines fill (TIFF records and directories, NITF files, image contexts)
// are kept by number: the call that makes one prints its number, and later
// calls take it (an @name keeps it).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "gk_script.hpp"

namespace vokdev_img {
// Starts the window system and makes a canvas of W x H pixels the colour
// device (cmd_img_show.cpp); the canvas's window number, or -1 after a
// message.
int open_image_canvas(int w, int h, const char* title);
// Writes the canvas's W x H pixels as PNG and ends the window system; false
// after a message.
bool save_image_canvas(int winno, int w, int h, const std::string& file);
}  // namespace vokdev_img

namespace vokdev::img_run {

// The stream of the file named by the next argument, opened with MODE on
// first use; throws when it cannot be opened.
std::FILE* stream(gkscript::Call& c, const char* mode);

// Identification, properties, headers and side files, TIFF tags, world
// files, describe and georeference entries.
const gkscript::Table& access_routines();
// The product handlers, NITF, RPF, GRASS, ADRG, JFIF and BMP files.
const gkscript::Table& product_routines();
// The image context, readers, colour records and display entries.
const gkscript::Table& display_routines();

// Forget the records the script kept (image contexts close their images),
// while the libraries' own state still stands.
void clear_product_records();
void clear_display_records();
// The product handler's read_row of KEY, its ROW the next argument.
void handler_read_row(gkscript::Call& c, int key);

// "vokdev img run [--capture FILE] [--plot] [--canvas W H OUT.png] SCRIPT"
// (A from "run" on).
int run(const std::vector<std::string>& a);

}  // namespace vokdev::img_run
