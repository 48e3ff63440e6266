#include "glideformer/core/GFFactoryData.h"

extern "C" {
extern const unsigned char gf_factory_image_begin[];
extern const unsigned char gf_factory_image_end[];
}

GFFactoryImage GFBuiltInFactoryImage()
{
  return GFFactoryImage{gf_factory_image_begin,
                        static_cast<size_t>(gf_factory_image_end - gf_factory_image_begin)};
}
