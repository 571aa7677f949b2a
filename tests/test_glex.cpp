// The texture loader with its cache, drawquad and the 2D mode, on a real context.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <GL/gl.h>
#include <GL/glu.h>
#include <SDL_image.h>

#include "glex.h"
#include "workdir.h"

namespace fs = std::filesystem;

// GLU reads one pixel past the last one when it scales an image's height alone;
// this stand-in reads it first, so that the sanitizer build catches a loader that
// hands over bytes without room for it.
GLint GLAPIENTRY gluBuild2DMipmaps(GLenum target, GLint components, GLsizei width, GLsizei height, GLenum format,
                                   GLenum type, const void* data) {
    using build = GLint(GLAPIENTRY*)(GLenum, GLint, GLsizei, GLsizei, GLenum, GLenum, const void*);
    static const build glu = reinterpret_cast<build>(dlsym(RTLD_NEXT, "gluBuild2DMipmaps"));
    if (width > 0 && height > 0 && type == GL_UNSIGNED_BYTE) {
        const int pixel = format == GL_RGBA ? 4 : 3;
        const size_t stride = (static_cast<size_t>(width) * pixel + 3) & ~size_t(3);
        const volatile unsigned char* past =
            static_cast<const unsigned char*>(data) + stride * (height - 1) + static_cast<size_t>(width) * pixel;
        for (int k = 0; k < pixel; ++k) (void)past[k];
    }
    return glu(target, components, width, height, format, type, data);
}

// OpenGL reads each row of an upload from a boundary of the unpack alignment;
// this stand-in reads those bytes first, so that the sanitizer build catches an
// upload, the loader's or GLU's own, whose buffer ends before them.
void GLAPIENTRY glTexImage2D(GLenum target, GLint level, GLint internalformat, GLsizei width, GLsizei height,
                             GLint border, GLenum format, GLenum type, const void* data) {
    using teximage = void(GLAPIENTRY*)(GLenum, GLint, GLint, GLsizei, GLsizei, GLint, GLenum, GLenum, const void*);
    static const teximage gl = reinterpret_cast<teximage>(dlsym(RTLD_NEXT, "glTexImage2D"));
    if (data && width > 0 && height > 0 && type == GL_UNSIGNED_BYTE && (format == GL_RGB || format == GL_RGBA)) {
        GLint alignment = 4;
        glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
        const size_t row = static_cast<size_t>(width) * (format == GL_RGBA ? 4 : 3);
        const size_t stride = (row + alignment - 1) / alignment * alignment;
        const volatile unsigned char* bytes = static_cast<const unsigned char*>(data);
        unsigned sum = 0;
        for (size_t k = 0; k < stride * (height - 1) + row; ++k) sum += bytes[k];
        (void)sum;
    }
    gl(target, level, internalformat, width, height, border, format, type, data);
}

// Set by a test: the surfaces SDL_image decodes claim rows this many bytes shorter.
int pitchcut = 0;
// Set by a test: runs as SDL_image starts to decode, once the loader's checks are done.
std::function<void()> ondecode;

extern "C" SDL_Surface* SDLCALL IMG_LoadTyped_RW(SDL_RWops* src, int freesrc, char* type) {
    using load = SDL_Surface*(SDLCALL*)(SDL_RWops*, int, char*);
    static const load sdl = reinterpret_cast<load>(dlsym(RTLD_NEXT, "IMG_LoadTyped_RW"));
    if (ondecode) ondecode();
    SDL_Surface* image = sdl(src, freesrc, type);
    if (image) image->pitch = static_cast<Uint16>(image->pitch - pitchcut);
    return image;
}

namespace {

// The cache lives for the whole run, so every test asks for names of its own.
class Glex : public ::testing::Test {
protected:
    void SetUp() override {
        openglwindow();
        glerrors();
    }

    // Copies a fixture image into the working folder under the given name.
    void put(const std::string& fixture, const std::string& as) const {
        fs::path to = fs::path(dir.path) / as;
        if (to.has_parent_path()) fs::create_directories(to.parent_path());
        fs::copy_file(fs::path(ZORVANE_FIXTURE_DIR) / fixture, to, fs::copy_options::overwrite_existing);
    }

    int load(const std::string& name) {
        int id = -2;
        out = capturestdout([&] { id = LoadGLTexture(name.c_str()); });
        return id;
    }

    // The last load, of name, failed: TEXTURE ERROR and the texture made before it.
    void expectunreadable(const std::string& name, int id, GLuint last) const {
        EXPECT_EQ(out, "loading texture " + name + "\nTEXTURE ERROR\n");
        EXPECT_EQ(id, static_cast<int>(last));
        EXPECT_EQ(newid, last);
    }

    workdir dir;
    std::string out;
};

GLint texparam(GLenum what) {
    GLint v = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, what, &v);
    return v;
}

GLint levelparam(int level, GLenum what) {
    GLint v = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, what, &v);
    return v;
}

GLint boundtexture() {
    GLint v = -1;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &v);
    return v;
}

// Level 0 of the bound texture as RGBA bytes, first row (t = 0) first.
std::vector<rgba> texels(int w, int h) {
    std::vector<rgba> px(static_cast<size_t>(w) * h);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
    return px;
}

void expectcolour(const rgba& got, const rgba& want, int tolerance) {
    EXPECT_NEAR(got.r, want.r, tolerance);
    EXPECT_NEAR(got.g, want.g, tolerance);
    EXPECT_NEAR(got.b, want.b, tolerance);
    EXPECT_NEAR(got.a, want.a, tolerance);
}

// Must stay the first test of this program: nothing has been created yet.
TEST_F(Glex, MissingFileAsTheFirstRequestGivesZero) {
    ASSERT_TRUE(texlist.empty());
    ASSERT_EQ(newid, 0u);
    EXPECT_EQ(load("first-missing.png"), 0);
    EXPECT_EQ(out, "loading texture first-missing.png\nTEXTURE ERROR\n");
    ASSERT_EQ(texlist.size(), 1u);
    EXPECT_EQ(texlist.front().id, 0);
    EXPECT_EQ(texlist.front().texname, "first-missing.png");
    EXPECT_EQ(newid, 0u);

    // The failure is cached: no second attempt, no second message.
    EXPECT_EQ(load("first-missing.png"), 0);
    EXPECT_EQ(out, "loading texture first-missing.png\ntexture first-missing.png alredy loaded");
    EXPECT_EQ(texlist.size(), 1u);
}

TEST_F(Glex, TwentyFourBitImageGivesThreeComponentsAndMipmaps) {
    put("quad24.png", "img/rgb.png");
    const size_t before = texlist.size();
    int id = load("img/rgb.png");
    EXPECT_EQ(out, "loading texture img/rgb.png\n");
    EXPECT_GT(id, 0);
    EXPECT_EQ(static_cast<GLuint>(id), newid);
    EXPECT_EQ(boundtexture(), id);
    ASSERT_EQ(texlist.size(), before + 1);
    EXPECT_EQ(texlist.front().id, id);
    EXPECT_EQ(texlist.front().texname, "img/rgb.png");

    GLint internal = levelparam(0, GL_TEXTURE_INTERNAL_FORMAT);
    EXPECT_TRUE(internal == 3 || internal == GL_RGB) << internal;
    EXPECT_EQ(levelparam(0, GL_TEXTURE_ALPHA_SIZE), 0);
    EXPECT_GT(levelparam(0, GL_TEXTURE_RED_SIZE), 0);
    EXPECT_EQ(levelparam(0, GL_TEXTURE_WIDTH), 2);
    EXPECT_EQ(levelparam(0, GL_TEXTURE_HEIGHT), 2);
    EXPECT_EQ(levelparam(1, GL_TEXTURE_WIDTH), 1);
    EXPECT_EQ(levelparam(1, GL_TEXTURE_HEIGHT), 1);
    EXPECT_EQ(texparam(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    EXPECT_EQ(texparam(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
    EXPECT_EQ(texparam(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(texparam(GL_TEXTURE_WRAP_T), GL_REPEAT);

    // Top row first, no flip; alpha is 1 everywhere.
    std::vector<rgba> px = texels(2, 2);
    const rgba want[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        expectcolour(px[k], want[k], 0);
    }
    EXPECT_EQ(glerrors(), 0);
}

TEST_F(Glex, CacheHitReadsNoFileAndBindsNothing) {
    put("quad24.png", "hit.png");
    int id = load("hit.png");
    ASSERT_GT(id, 0);
    const size_t size = texlist.size();
    dir.remove("hit.png");
    glBindTexture(GL_TEXTURE_2D, 0);

    EXPECT_EQ(load("hit.png"), id);
    EXPECT_EQ(out, "loading texture hit.png\ntexture hit.png alredy loaded");
    EXPECT_EQ(texlist.size(), size);
    EXPECT_EQ(newid, static_cast<GLuint>(id));
    EXPECT_EQ(boundtexture(), 0);
}

TEST_F(Glex, ThirtyTwoBitImageKeepsItsAlpha) {
    put("quad32.png", "alpha.png");
    int id = load("alpha.png");
    ASSERT_GT(id, 0);
    EXPECT_EQ(out, "loading texture alpha.png\n");
    GLint internal = levelparam(0, GL_TEXTURE_INTERNAL_FORMAT);
    EXPECT_TRUE(internal == 4 || internal == GL_RGBA) << internal;
    EXPECT_GT(levelparam(0, GL_TEXTURE_ALPHA_SIZE), 0);
    std::vector<rgba> px = texels(2, 2);
    const rgba want[4] = {{255, 0, 0, 255}, {0, 255, 0, 127}, {0, 0, 255, 0}, {255, 255, 255, 255}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        expectcolour(px[k], want[k], 0);
    }
}

// 24-bit pixels go up as they lie in memory: a TGA holds them as blue, green, red.
TEST_F(Glex, TwentyFourBitBytesAreNotReordered) {
    writetga("bgr.tga", 2, 1, false, [](int x, int) { return x == 0 ? rgba{10, 20, 30, 255} : rgba{200, 100, 50, 255}; });
    ASSERT_GT(load("bgr.tga"), 0);
    std::vector<rgba> px = texels(2, 1);
    expectcolour(px[0], {30, 20, 10, 255}, 0);
    expectcolour(px[1], {50, 100, 200, 255}, 0);
}

TEST_F(Glex, OtherDepthsAreConvertedBeforeTheUpload) {
    struct {
        const char* fixture;
        int components;
        rgba want[4];
        int tolerance;
    } cases[] = {
        {"palette.png", 3, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 255}}, 0},
        {"grey.png", 3, {{10, 10, 10, 255}, {100, 100, 100, 255}, {200, 200, 200, 255}, {255, 255, 255, 255}}, 0},
        {"keyed.png", 4, {{255, 0, 0, 255}, {0, 0, 0, 0}, {0, 0, 255, 255}, {255, 255, 0, 255}}, 0},
        // 5 and 6 bits per channel lose the low bits of full intensity.
        {"rgb565.bmp", 3, {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}}, 8},
    };
    // Two RGB pixels make 6 bytes a row, which OpenGL reads from 8-byte steps.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        const std::string name = std::string("converted-") + c.fixture;
        put(c.fixture, name);
        int id = load(name);
        ASSERT_GT(id, 0);
        EXPECT_EQ(out, "loading texture " + name + "\n");
        EXPECT_EQ(boundtexture(), id);
        if (c.components == 4) {
            EXPECT_GT(levelparam(0, GL_TEXTURE_ALPHA_SIZE), 0);
        } else {
            EXPECT_EQ(levelparam(0, GL_TEXTURE_ALPHA_SIZE), 0);
        }
        EXPECT_EQ(texparam(GL_TEXTURE_MIN_FILTER), GL_LINEAR_MIPMAP_NEAREST);
        EXPECT_EQ(levelparam(1, GL_TEXTURE_WIDTH), 1);
        std::vector<rgba> px = texels(2, 2);
        for (int k = 0; k < 4; ++k) {
            SCOPED_TRACE(k);
            if (c.want[k].a == 0) {
                EXPECT_EQ(px[k].a, 0);
            } else {
                expectcolour(px[k], c.want[k], c.tolerance);
            }
        }
        EXPECT_EQ(glerrors(), 0);
    }
}

// Widths of a power of two over other heights are the sizes GLU scales in height alone.
TEST_F(Glex, ImageScaledInHeightLoads) {
    for (bool alpha : {false, true}) {
        SCOPED_TRACE(alpha);
        const std::string name = alpha ? "scaled32.tga" : "scaled24.tga";
        writetga(name, 4, 3, alpha, [](int, int) { return rgba{200, 100, 50, 255}; });
        int id = load(name);
        ASSERT_GT(id, 0);
        EXPECT_EQ(out, "loading texture " + name + "\n");
        EXPECT_EQ(levelparam(0, GL_TEXTURE_WIDTH), 4);
        EXPECT_EQ(glerrors(), 0);
    }
}

// Mipmap levels one or two pixels wide and many tall: GLU's own uploads of an RGB
// image would read far past its buffers.
TEST_F(Glex, NarrowTallImagesLoad) {
    for (int width : {1, 2, 4}) {
        SCOPED_TRACE(width);
        const std::string name = "narrow" + std::to_string(width) + ".png";
        writepng(name, width, 4096);
        int id = load(name);
        ASSERT_GT(id, 0);
        EXPECT_EQ(out, "loading texture " + name + "\n");
        EXPECT_EQ(levelparam(0, GL_TEXTURE_WIDTH), width);
        EXPECT_EQ(levelparam(0, GL_TEXTURE_HEIGHT), 4096);
        GLint internal = levelparam(0, GL_TEXTURE_INTERNAL_FORMAT);
        EXPECT_TRUE(internal == 3 || internal == GL_RGB) << internal;
        EXPECT_EQ(levelparam(12, GL_TEXTURE_HEIGHT), 1);
        EXPECT_EQ(glerrors(), 0);
    }
}

TEST_F(Glex, FailureGivesTheNewestTextureEvenAfterAnOlderHit) {
    put("quad24.png", "a.png");
    put("quad32.png", "b.png");
    int a = load("a.png");
    int b = load("b.png");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_NE(a, b);

    EXPECT_EQ(load("gone1.png"), b);
    EXPECT_EQ(out, "loading texture gone1.png\nTEXTURE ERROR\n");
    EXPECT_EQ(newid, static_cast<GLuint>(b));

    EXPECT_EQ(load("a.png"), a);
    EXPECT_EQ(load("gone2.png"), b);
    EXPECT_EQ(out, "loading texture gone2.png\nTEXTURE ERROR\n");

    EXPECT_EQ(load("gone1.png"), b);
    EXPECT_EQ(out, "loading texture gone1.png\ntexture gone1.png alredy loaded");
    EXPECT_EQ(texlist.front().texname, "gone2.png");
    EXPECT_EQ(texlist.front().id, b);
}

TEST_F(Glex, UnreadableImageIsAFailure) {
    dir.write("notanimage.png", "this is text, not an image");
    const GLuint last = newid;
    EXPECT_EQ(load("notanimage.png"), static_cast<int>(last));
    EXPECT_EQ(out, "loading texture notanimage.png\nTEXTURE ERROR\n");
    EXPECT_EQ(newid, last);
}

TEST_F(Glex, TwoSpellingsOfOneFileAreTwoTextures) {
    put("quad24.png", "img/same.png");
    const size_t before = texlist.size();
    int one = load("img/same.png");
    int two = load("img//same.png");
    int three = load("./img/same.png");
    EXPECT_EQ(out, "loading texture ./img/same.png\n");
    EXPECT_GT(one, 0);
    EXPECT_GT(two, 0);
    EXPECT_GT(three, 0);
    EXPECT_NE(one, two);
    EXPECT_NE(two, three);
    EXPECT_NE(one, three);
    EXPECT_EQ(texlist.size(), before + 3);
    EXPECT_EQ(load("IMG/same.png"), three);
    EXPECT_EQ(out, "loading texture IMG/same.png\nTEXTURE ERROR\n");
}

// A missing name is an unreadable image, cached under the empty name.
TEST_F(Glex, NullNameIsAnUnreadableImage) {
    const GLuint last = newid;
    const size_t before = texlist.size();
    int id = -2;
    out = capturestdout([&] { id = LoadGLTexture(nullptr); });
    EXPECT_EQ(id, static_cast<int>(last));
    EXPECT_EQ(out, "loading texture \nTEXTURE ERROR\n");
    ASSERT_EQ(texlist.size(), before + 1);
    EXPECT_EQ(texlist.front().texname, "");

    out = capturestdout([&] { id = LoadGLTexture(nullptr); });
    EXPECT_EQ(id, static_cast<int>(last));
    EXPECT_EQ(out, "loading texture \ntexture  alredy loaded");
    EXPECT_EQ(texlist.size(), before + 1);
}

// The start of a PNG comment chunk that claims 2 GB, with the first of its bytes.
const std::string pngtext2gb("\x7f\xff\xff\xfftEXtComment\0hello", 21);

void getmatrix(GLenum which, GLfloat m[16]) { glGetFloatv(which, m); }

GLint getint(GLenum which) {
    GLint v = -1;
    glGetIntegerv(which, &v);
    return v;
}

// Images OpenGL cannot hold and names that are no regular file fail like an
// unreadable image; a pipe must not block the loader.
TEST_F(Glex, OversizedImagesAndNonFilesAreUnreadable) {
    const int most = getint(GL_MAX_TEXTURE_SIZE);
    ASSERT_GT(most, 0);
    struct {
        const char* name;
        std::function<void()> make;
        bool loads;
    } cases[] = {
        {"tall.png", [&] { writepng("tall.png", 1, most + 1); }, false},
        {"wide.png", [&] { writepng("wide.png", most + 1, 1); }, false},
        {"pipe.png", [] { ASSERT_EQ(mkfifo("pipe.png", 0600), 0); }, false},
        {"folder.png", [] { fs::create_directory("folder.png"); }, false},
        {"/dev/zero", [] {}, false},
        // A picture, then a hole up to 2 GiB: more than SDL's offsets reach, and never read.
        {"two-gib.png", [] {
             writepng("two-gib.png", 2, 2);
             fs::resize_file("two-gib.png", 1ull << 31);
         }, false},
        // SDL 1.2 makes no surface 16384 or more wide, so the edge case stands upright.
        {"edge.png", [&] { writepng("edge.png", 1, most); }, true},
    };
    // A blocked loader ends the program instead of the test run (SDL ignores SIGALRM).
    void (*previous)(int) = std::signal(SIGALRM, SIG_DFL);
    alarm(30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        const GLuint last = newid;
        const size_t before = texlist.size();
        int id = load(c.name);
        ASSERT_EQ(texlist.size(), before + 1);
        EXPECT_EQ(texlist.front().texname, c.name);
        EXPECT_EQ(texlist.front().id, id);
        if (c.loads) {
            EXPECT_EQ(out, "loading texture " + std::string(c.name) + "\n");
            EXPECT_GT(id, 0);
            EXPECT_NE(newid, last);
            EXPECT_EQ(static_cast<GLuint>(id), newid);
            EXPECT_EQ(levelparam(0, GL_TEXTURE_WIDTH), 1);
            EXPECT_EQ(levelparam(0, GL_TEXTURE_HEIGHT), most);
        } else {
            expectunreadable(c.name, id, last);
            EXPECT_EQ(load(c.name), id);
            EXPECT_EQ(out, "loading texture " + std::string(c.name) + "\ntexture " + c.name + " alredy loaded");
            EXPECT_EQ(texlist.size(), before + 1);
        }
        EXPECT_EQ(glerrors(), 0);
    }
    alarm(0);
    std::signal(SIGALRM, previous);
}

// Images on which SDL_image's decoders crash, hang or make what cannot be read
// are unreadable. Its GIF decoder reads through a null pointer on an image of no
// width, and reads on forever once a file ends within the data blocks of an
// extension or an image: GIF is refused, whole or not, as XPM is. Its PNG reader
// leaves its buffer as it was on a short read, and libpng parses one stale chunk
// forever. Its BMP decoder makes a surface of no bytes per pixel, or of 1 bit per
// pixel for a bit count past 8 bits; its PCX decoder one of a negative width (and
// has SDL allocate a negative size for a negative height), its TGA decoder one of
// no width. Its XCF decoder allocates and fills a layer name of the length a short
// file gives, 1.6 GB here, and then makes a picture; its WEBP decoder as many bytes
// as the VP8 chunk claims. None may take memory. Its ILBM decoder goes back by a
// chunk's size taken as a negative number, and writes a colour map to the
// palette that a surface of 24 planes lacks; its PCX decoder reads past lines
// shorter than the width. libpng reads and checks all that a chunk before the end
// of the pixels claims.
TEST_F(Glex, ImagesThatTripTheDecodersAreUnreadable) {
    // A whole 2 by 2 GIF; its image's code size is at 43, its one block's length at 44.
    const std::string gif(
        "GIF89a\x02\x00\x02\x00\xf1\x03\x00\xff\x00\x00\x00\xff\x00\x00\x00\xff\xff\xff\xff"
        "\x21\xf9\x04\x00\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x02\x00\x00"
        "\x02\x03\x44\x34\x05\x00\x3b",
        50);
    // Found by fuzzing, as the two below: each of these hangs or crashes SDL_image's own IMG_Load.
    const std::string gifhang(  // ends within the blocks of an extension
        "\x47\x49\x46\x38\x39\x61\x04\x00\x02\x00\xf0\x00\x00\xff\x00\x00\x00\x00\xff\x21\x00\xf9\x00"
        "\x04\x00\x00\x00\x2c\x00\x00\x00\x00\x04\x00\x02\x00\x00\x02\x04\x84\x11\x19\x05\x00\x3b",
        45);
    const std::string gifnowidth(
        "\x47\x49\x46\x38\x39\x61\x04\x00\x02\x00\xf0\x00\x00\xff\x00\x00\x00\x00\xff\x21\xf9\x04\x00"
        "\x00\x00\x00\x00\x2c\x00\x00\x00\x02\x00\x00\x00\x04\x00\x02\x04\x84\x11\x19\x05\x00\x3b",
        45);
    const std::string pngstale(  // its tRNS chunk is longer than the file
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x04\x00\x00\x00"
        "\x02\x08\x00\x00\x00\x00\x5a\xc3\x22\xbf\x00\x00\xf9\x01\x74\x52\x4e\x53\x00\x00\x76\x93\xcd"
        "\x38\x00\x00\x00\x0c\x49\x44\x41\x54\x08\xd7\x63\xfc\xcf\x00\x05\x00\x09\x0b\x01\x01\xcc\xcc"
        "\x87\xa0\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82",
        83);
    const std::string bmpnobits(
        "\x42\x4d\x46\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00\x04\x00\x00\x00\x02\x2d"
        "\x00\x00\x00\x01\x00\x10\x00\x03\x00\x00\x00\x10\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00"
        "\x00\x00\x00\x00\x00\x00\x00\x1f\x00\x1f\x00\x1f\x00\x1f\x00\x00\xf8\x00\xf8\x00\xf8\x00\xf8",
        71);
    // Its left edge (400) right of its right edge (14): a width of -385.
    std::string pcxnegative(136, '\0');
    pcxnegative.replace(0, 12, "\x0a\x05\x01\x08\x90\x01\x00\x00\x0e\x00\x01\x00", 12);
    pcxnegative[65] = 1;  // planes
    pcxnegative[66] = 2;  // bytes a line
    // Its top edge (8) below its bottom edge (3): a height of -4.
    std::string pcxnegativeheight = pcxnegative;
    pcxnegativeheight.replace(4, 8, "\0\0\x08\0\x07\0\x03\0", 8);
    // 40 by 4, of a bit count of 16385.
    std::string bmppacked(86, '\x55');
    bmppacked.replace(0, 54,
                      "BM\0\0\0\0\0\0\0\0\x36\0\0\0\x28\0\0\0\x28\0\0\0\x04\0\0\0\x01\0\x01\x40"
                      "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0",
                      54);
    const auto be32 = [](std::initializer_list<unsigned> words) {
        std::string bytes;
        for (unsigned w : words)
            for (int shift : {24, 16, 8, 0}) bytes += static_cast<char>((w >> shift) & 0xff);
        return bytes;
    };
    // 2 by 2, no properties, one layer (at 46) and no channels; the file ends with
    // the length of the layer's name.
    const std::string xcfshort = std::string("gimp xcf file", 14) + be32({2, 2, 0, 0, 0, 46, 0, 0}) +
                                 be32({2, 2, 1, 0x65000000});
    // 24 bits a pixel and 100 wide, in lines of 8 bytes a colour.
    std::string pcxnarrow(128 + 96, '\x41');
    pcxnarrow.replace(0, 128, 128, '\0');
    pcxnarrow.replace(0, 12, "\x0a\x05\x01\x08\0\0\0\0\x63\0\x03\0", 12);
    pcxnarrow[65] = 3;
    pcxnarrow[66] = 8;
    // A VP8 chunk that claims 1.8 GB.
    const std::string webpclaims = std::string("RIFF\x4e\0\0\0WEBPVP8 \0\0\0\x70", 20) + std::string(20, '\0');
    // Its chunk after the header takes -8 for its size, back to its own start.
    const std::string ilbmback = std::string("FORM\0\0\0\x38ILBMBMHD\0\0\0\x14", 20) +
                                 std::string("\0\x08\0\x04\0\0\0\0\x01\0\0\0\0\0\x01\x01\0\x08\0\x04", 20) +
                                 std::string("ANNO\xff\xff\xff\xf7", 8) + std::string("BODY\0\0\0\x08", 8) +
                                 std::string(8, '\0');
    // 24 planes, which make a surface of no palette, and a colour map of one colour.
    const std::string ilbmcolours = std::string("FORM\0\0\0\x3cILBMBMHD\0\0\0\x14", 20) +
                                    std::string("\0\x08\0\x04\0\0\0\0\x18\0\0\0\0\0\x01\x01\0\x08\0\x04", 20) +
                                    std::string("CMAP\0\0\0\x03\xff\0\0\0", 12) +
                                    std::string("BODY\0\0\0\x08", 8) + std::string(8, '\0');
    // Found by fuzzing, with its image data's length set to 2 GB: libpng takes most
    // of a minute to read and inflate the zeros past the file's end.
    const std::string pngidat(
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x08\x00\x00\x00"
        "\x04\x08\x04\x00\x00\x00\x19\xc4\xb6\x7b\x7f\xff\xff\xff\x49\x44\x41\x54\x08\xd7\x05\xc1\xb1\x0d"
        "\x40\x40\x00\x00\xc0\x13\x4f\x49\xa7\xb0\x83\x48\x24\x3f\x82\xbd\xcc\xa6\x36\x82\x44\xa7\x54\x29"
        "\x24\xfe\xc3\x5d\x11\x97\x42\xa9\x53\x69\x5c\x66\xa1\x37\x3a\x64\x41\x36\x19\x84\xc6\xed\x95\x7c"
        "\xb2\xdd\x23\xd4\xa2\xd6\x66\x05\xc1\xb1\x0d\x40\x40\x00\x00\xb3\xb4\x35\x99\x00\x00\x00\x00\x49"
        "\x45\x4e\x44\xae\x42\x60\x82",
        126);
    // No width, two rows of 16-bit pixels.
    std::string tganowidth(18, '\0');
    tganowidth[2] = 2;
    tganowidth[14] = 2;
    tganowidth[16] = 16;
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"whole.gif", gif},
        {"cut-in-its-block.gif", gif.substr(0, 46)},
        {"cut-after-its-code-size.gif", gif.substr(0, 44)},
        {"ends-in-an-extension.gif", gifhang},
        {"no-width.gif", gifnowidth},
        {"gif-named.tga", gif},
        {"stale.png", pngstale},
        {"nobits.bmp", bmpnobits},
        {"packed.bmp", bmppacked},
        {"negative-width.pcx", pcxnegative},
        {"negative-height.pcx", pcxnegativeheight},
        {"ends-early.xcf", xcfshort},
        {"no-width.tga", tganowidth},
        {"claims-past-its-end.webp", webpclaims},
        {"chunk-back-to-itself.iff", ilbmback},
        {"colour-map-of-24-planes.iff", ilbmcolours},
        {"lines-short-of-its-width.pcx", pcxnarrow},
        {"pixels-past-its-end.png", pngidat},
        // A comment before the pixels, of 2 GB: gigabytes and seconds.
        {"text-past-its-end.png", pngidat.substr(0, 33) + pngtext2gb},
    };
    void (*previous)(int) = std::signal(SIGALRM, SIG_DFL);
    alarm(30);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir.write(c.name, c.bytes);
        const GLuint last = newid;
        const long peak = peakkib();
        int id = load(c.name);
        EXPECT_LT(peakkib() - peak, 256 * 1024) << "KiB more at the peak";
        expectunreadable(c.name, id, last);
        EXPECT_EQ(glerrors(), 0);
    }
    alarm(0);
    std::signal(SIGALRM, previous);
}

// SDL_image reads no chunk after the pixels, so one of them may run past the end.
TEST_F(Glex, PngChunkPastItsEndAfterThePixelsLoads) {
    std::ifstream in(std::string(ZORVANE_FIXTURE_DIR) + "/formats/grey.png", std::ios::binary);
    const std::string png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(png.substr(png.size() - 8, 4), "IEND");
    dir.write("after-the-pixels.png", png.substr(0, png.size() - 12) + pngtext2gb);
    int id = load("after-the-pixels.png");
    EXPECT_EQ(out, "loading texture after-the-pixels.png\n");
    EXPECT_EQ(static_cast<GLuint>(id), newid);
    EXPECT_EQ(levelparam(0, GL_TEXTURE_WIDTH), 8);
}

// The decoder reads the bytes the checks passed, whatever the file holds by then:
// here it is rewritten in place, as an editor saving over it would, between the two.
TEST_F(Glex, FileRewrittenWhileItLoadsGivesTheBytesFirstRead) {
    const std::string samples = std::string(ZORVANE_FIXTURE_DIR) + "/formats/";
    const struct {
        const char* name;
        std::string rewrite;  // a sample, or nothing
    } cases[] = {
        {"as-another-picture.png", samples + "rgb.png"},
        {"as-a-refused-gif.png", samples + "image.gif"},
        {"as-nothing.png", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writepng(c.name, 2, 2);
        ondecode = [&] {
            std::ofstream to(c.name, std::ios::binary | std::ios::trunc);
            if (!c.rewrite.empty()) to << std::ifstream(c.rewrite, std::ios::binary).rdbuf();
        };
        const GLuint last = newid;
        int id = load(c.name);
        ondecode = nullptr;
        ASSERT_EQ(fs::file_size(c.name), c.rewrite.empty() ? 0 : fs::file_size(c.rewrite)) << "not rewritten";
        EXPECT_EQ(out, "loading texture " + std::string(c.name) + "\n");
        ASSERT_NE(newid, last);
        EXPECT_EQ(static_cast<GLuint>(id), newid);
        EXPECT_EQ(levelparam(0, GL_TEXTURE_WIDTH), 2);
        EXPECT_EQ(levelparam(0, GL_TEXTURE_HEIGHT), 2);
        EXPECT_EQ(glerrors(), 0);
    }
}

// Rows are read on 4-byte boundaries: a surface whose pitch is short of that
// would be read past its end.
TEST_F(Glex, SurfaceOfRowsShorterThanItsPixelsIsUnreadable) {
    const struct {
        const char* name;
        int width, cut;
        bool loads;
    } cases[] = {
        {"pitch-whole.tga", 5, 0, true},  // 15 bytes of pixels in rows of 16
        {"pitch-unpadded.tga", 5, 1, false},
        {"pitch-short.tga", 5, 4, false},
        {"pitch-whole8.tga", 8, 0, true},
        {"pitch-short8.tga", 8, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        writetga(c.name, c.width, 2, false, [](int, int) { return rgba{200, 100, 50, 255}; });
        const GLuint last = newid;
        pitchcut = c.cut;
        int id = load(c.name);
        pitchcut = 0;
        if (c.loads) {
            EXPECT_EQ(out, "loading texture " + std::string(c.name) + "\n");
            EXPECT_NE(newid, last);
            EXPECT_EQ(static_cast<GLuint>(id), newid);
        } else {
            expectunreadable(c.name, id, last);
        }
        EXPECT_EQ(glerrors(), 0);
    }
}

// One picture in every format and variant SDL_image reads (made by
// scripts/make-samples.sh); the surface checks refuse none of them. XPM, GIF and
// XCF are refused whole.
TEST_F(Glex, EveryFormatTheDecodersReadLoads) {
    const struct {
        const char* sample;
        int width;  // an ILBM surface is as wide as its rows of 16-pixel words
        int components;
    } cases[] = {
        {"palette.png", 8, 3}, {"grey.png", 8, 3}, {"grey-keyed.png", 8, 4}, {"grey16-keyed.png", 8, 4},
        {"grey-alpha.png", 8, 4}, {"rgb48.png", 8, 3}, {"rgb.png", 8, 3}, {"rgba.png", 8, 4},
        {"bits1.bmp", 8, 3}, {"bits4.bmp", 8, 3}, {"bits8.bmp", 8, 3}, {"rle8.bmp", 8, 3},
        {"bits24.bmp", 8, 3}, {"rgb565.bmp", 8, 3}, {"icon.ico", 8, 4}, {"cursor.cur", 8, 4},
        {"baseline.jpg", 8, 3}, {"progressive.jpg", 8, 3}, {"palette.pcx", 8, 3}, {"rgb.pcx", 8, 3},
        {"bits.pbm", 8, 3}, {"grey.pgm", 8, 3}, {"rgb.ppm", 8, 3}, {"rgb.tif", 8, 4},
        {"rgb.webp", 8, 3}, {"rgb.tga", 8, 3}, {"rle.tga", 8, 3}, {"plain.iff", 16, 3},
        {"byterun.iff", 16, 3}, {"deep.iff", 16, 3}, {"thumbnail.xv", 8, 3}, {"image.gif", 0, 0},
        {"image.xpm", 0, 0}, {"layer.xcf", 0, 0},
    };
    size_t samples = 0;
    for (const auto& file : fs::directory_iterator(fs::path(ZORVANE_FIXTURE_DIR) / "formats"))
        samples += file.is_regular_file();
    EXPECT_EQ(samples, std::size(cases)) << "a sample without its case";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sample);
        const std::string name = std::string("formats-") + c.sample;
        put(std::string("formats/") + c.sample, name);
        const GLuint last = newid;
        int id = load(name);
        if (c.width == 0) {
            expectunreadable(name, id, last);
            continue;
        }
        EXPECT_EQ(out, "loading texture " + name + "\n");
        ASSERT_NE(newid, last);
        EXPECT_EQ(boundtexture(), id);
        EXPECT_EQ(levelparam(0, GL_TEXTURE_WIDTH), c.width);
        EXPECT_EQ(levelparam(0, GL_TEXTURE_HEIGHT), 4);
        if (c.components == 4) {
            EXPECT_GT(levelparam(0, GL_TEXTURE_ALPHA_SIZE), 0);
        } else {
            EXPECT_EQ(levelparam(0, GL_TEXTURE_ALPHA_SIZE), 0);
        }
        EXPECT_EQ(glerrors(), 0);
    }
}

TEST_F(Glex, Go2dAndLeave2dRestoreBothMatrices) {
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(1, 2, -3);
    glRotatef(30, 0, 0, 1);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 640.0 / 480.0, 0.1, 100);
    GLfloat proj[16], model[16];
    getmatrix(GL_PROJECTION_MATRIX, proj);
    getmatrix(GL_MODELVIEW_MATRIX, model);
    const GLint projdepth = getint(GL_PROJECTION_STACK_DEPTH);
    const GLint modeldepth = getint(GL_MODELVIEW_STACK_DEPTH);

    go2d(1, 1);
    EXPECT_EQ(getint(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(getint(GL_PROJECTION_STACK_DEPTH), projdepth + 1);
    EXPECT_EQ(getint(GL_MODELVIEW_STACK_DEPTH), modeldepth + 1);
    GLfloat m[16];
    getmatrix(GL_MODELVIEW_MATRIX, m);
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[k], k % 5 == 0 ? 1.0f : 0.0f) << k;
    getmatrix(GL_PROJECTION_MATRIX, m);
    const GLfloat ortho[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, -1, 0, -1, -1, 0, 1};
    for (int k = 0; k < 16; ++k) EXPECT_FLOAT_EQ(m[k], ortho[k]) << k;

    leave2d();
    EXPECT_EQ(getint(GL_MATRIX_MODE), GL_MODELVIEW);
    EXPECT_EQ(getint(GL_PROJECTION_STACK_DEPTH), projdepth);
    EXPECT_EQ(getint(GL_MODELVIEW_STACK_DEPTH), modeldepth);
    getmatrix(GL_PROJECTION_MATRIX, m);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(m[k], proj[k]) << k;
    getmatrix(GL_MODELVIEW_MATRIX, m);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(m[k], model[k]) << k;
    EXPECT_EQ(glerrors(), 0);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

TEST_F(Glex, Go2dPutsTheUnitSquareOnTheViewport) {
    glViewport(0, 0, 640, 480);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    go2d(1, 1);

    GLdouble mv[16], pj[16], wx, wy, wz;
    GLint vp[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    glGetDoublev(GL_PROJECTION_MATRIX, pj);
    glGetIntegerv(GL_VIEWPORT, vp);
    ASSERT_TRUE(gluProject(0.5, 0.5, 0, mv, pj, vp, &wx, &wy, &wz));
    EXPECT_NEAR(wx, 320, 1e-4);
    EXPECT_NEAR(wy, 240, 1e-4);

    // The bottom-left quarter ends exactly at the centre pixel boundary.
    glColor3f(1, 0, 0);
    glBegin(GL_QUADS);
    glVertex2f(0, 0);
    glVertex2f(0.5f, 0);
    glVertex2f(0.5f, 0.5f);
    glVertex2f(0, 0.5f);
    glEnd();
    leave2d();
    glColor3f(1, 1, 1);

    struct {
        int x, y;
        bool red;
    } cases[] = {{0, 0, true}, {319, 239, true}, {320, 239, false}, {319, 240, false},
                 {320, 240, false}, {639, 479, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(readpixel(c.x, c.y).r, c.red ? 255 : 0);
    }
    EXPECT_EQ(glerrors(), 0);
}

TEST_F(Glex, DrawquadCoversItsSquareWithTheImageTurned) {
    put("quad24.png", "drawquad.png");
    int id = load("drawquad.png");
    ASSERT_GT(id, 0);

    // One unit per pixel, y = 0 on row 240.
    glViewport(0, 0, 640, 480);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 640, -240, 240, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);  // the quad faces +z: it must survive back-face culling
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, id);
    glColor3f(1, 1, 1);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);

    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    drawquad(200, 0, 0, 128);
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int k = 0; k < 16; ++k) EXPECT_EQ(after[k], before[k]) << k;

    glDisable(GL_TEXTURE_2D);
    glDisable(GL_CULL_FACE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    auto lit = [](int x, int y) {
        rgba p = readpixel(x, y);
        return p.r + p.g + p.b > 0;
    };
    // x from 72 to 328, y from -128 to 128 (rows 112 to 368).
    struct {
        int x, y;
        bool covered;
    } edges[] = {
        {72, 240, true},  {71, 240, false},  {327, 240, true}, {328, 240, false},
        {200, 112, true}, {200, 111, false}, {200, 367, true}, {200, 368, false},
        {72, 112, true},  {327, 367, true},  {71, 111, false}, {328, 368, false},
    };
    for (const auto& e : edges) {
        SCOPED_TRACE(testing::Message() << e.x << "," << e.y);
        EXPECT_EQ(lit(e.x, e.y), e.covered);
    }

    // Texel centres: s = 0.25 at x = 264, 0.75 at x = 136; t = 0.25 at
    // y = -64, 0.75 at y = 64. The image's top row lies along y = -128 and its
    // left column along x = 328.
    struct {
        int x, y;
        rgba want;
    } colours[] = {
        {264, 176, {255, 0, 0, 255}},    // top-left: red
        {136, 176, {0, 255, 0, 255}},    // top-right: green
        {264, 304, {0, 0, 255, 255}},    // bottom-left: blue
        {136, 304, {255, 255, 255, 255}}, // bottom-right: white
    };
    for (const auto& c : colours) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        rgba p = readpixel(c.x, c.y);
        p.a = 255;
        expectcolour(p, c.want, 6);
    }
    EXPECT_EQ(glerrors(), 0);
}

}  // namespace
