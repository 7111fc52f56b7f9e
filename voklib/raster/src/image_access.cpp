/*
 * Translates image type numbers into names and offers the image test in the form Fortran callers
 * use.
 */
#include "voklib/image_access.hpp"

#include "voklib/raster_products.hpp"

namespace vok {

// Both outputs are set first because a name of 128 characters or more is refused before type_name
// is written. An SVF image still gets its name here, but with is_image 0.
void IMGEXI(vm::CFStr name, vm::FStr type_name, int& is_image) {
  type_name.assign("UNKNOWN");
  is_image = 0;
  int known = 0, status = 0;
  IMAGE_TYPE_NAME_F(name, vm::LENCHR(name), type_name, known, status);
  is_image = status == 0 && known == 1 ? 1 : 0;
}

// Returns 1 with the name set, or -1 with type_name left as it was.
int img_type_name(std::string& type_name, int type) {
  switch (type) {
    case 1: type_name = "RLC"; break;
    case 2: type_name = "SUNRASTER"; break;
    case 3: type_name = "ERDAS"; break;
    case 4: type_name = "GRASS"; break;
    case 5: type_name = "SVF"; break;
    case 6: type_name = "LATTICE"; break;
    case 7: type_name = "TIFF"; break;
    case 8: type_name = "BIL"; break;
    case 9: type_name = "BIP"; break;
    case 10: type_name = "GRID"; break;
    case 11: type_name = "BSQ"; break;
    case 12: type_name = "IMAGINE"; break;
    case 13: type_name = "ADRG"; break;
    case 14: type_name = "BMP"; break;
    case 15: type_name = "JFIF"; break;
    case 100: type_name = "GRAFILE"; break;
    default:
      // Numbers from 1000 up are looked up as raster product keys.
      if (const RasterProductHandlers* h = type >= 1000 ? rpf_handler_by_key(type) : nullptr) {
        type_name = h->name;
        break;
      }
      return -1;
  }
  return 1;
}

int editgrid_stub_test(const char* /*name*/) { return 0; }

}  // namespace vok
