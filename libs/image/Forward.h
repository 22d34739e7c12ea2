// Forward declarations of the image library's main types.
#pragma once

class ImageData;
class Image;
class BMPImage;
class PCXImage;
class TGAImage;
class TIFImage;
class GIFImage;
