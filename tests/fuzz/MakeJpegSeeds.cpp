// Writes the picture seeds of the fuzz corpus: tiny JPEGs of the kinds the decoder meets or refuses
// (baseline, grayscale, progressive, restart markers, subsampled, arithmetic-coded, CMYK). Built by hand when
// the seeds change: c++ MakeJpegSeeds.cpp -ljpeg -o /tmp/seeds && /tmp/seeds corpus/jpeg

#include <cstdio>
#include <string>
#include <vector>

#include <jpeglib.h>

namespace {

// Compresses small generated pictures with libjpeg, one file for each row of the table in main. A
// row gives the file name, the size and colour layout, and the coding features to switch on. Write
// takes one row through a complete compression, from opening the file to closing it.
struct TSeed {
    const char* Name;
    int Width, Height, Components;
    J_COLOR_SPACE Space;
    bool Progressive, Arithmetic, FullChroma;
    int Restart, Quality;
};

void Write(const std::string& Folder, const TSeed& S) {
    std::FILE* Out = std::fopen((Folder + "/" + S.Name).c_str(), "wb");
    if (Out == nullptr) return;
    jpeg_compress_struct Info;
    jpeg_error_mgr Err;
    // The standard handler ends the process on a fatal error, so the calls below have no results
    // to check.
    Info.err = jpeg_std_error(&Err);
    jpeg_create_compress(&Info);
    jpeg_stdio_dest(&Info, Out);
    Info.image_width = S.Width;
    Info.image_height = S.Height;
    Info.input_components = S.Components;
    Info.in_color_space = S.Space;
    // Needs in_color_space already set, and resets the coding parameters, so the row's own choices
    // must follow it.
    jpeg_set_defaults(&Info);
    jpeg_set_quality(&Info, S.Quality, TRUE);
    if (S.Progressive) jpeg_simple_progression(&Info);
    Info.arith_code = S.Arithmetic;
    // Counted in MCUs: at 24x16 with 16x16 MCUs the picture has two, so an interval of 1 puts one
    // marker between them.
    Info.restart_interval = S.Restart;
    // The defaults sample luma 2x2 against chroma 1x1; lowering luma to 1x1 leaves chroma at full
    // resolution.
    if (S.FullChroma && S.Components == 3)
        Info.comp_info[0].h_samp_factor = Info.comp_info[0].v_samp_factor = 1;
    jpeg_start_compress(&Info, TRUE);
    std::vector<JSAMPLE> Row(static_cast<size_t>(S.Width) * S.Components);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (Info.next_scanline < Info.image_height) {
        const unsigned Y = Info.next_scanline;
        for (int X = 0; X < S.Width; ++X)
            for (int C = 0; C < S.Components; ++C)
                Row[X * S.Components + C] = static_cast<JSAMPLE>((X * 37 + Y * 11 + C * 80) & 255);
        JSAMPROW Rows[1] = {Row.data()};
        jpeg_write_scanlines(&Info, Rows, 1);
    }
    // Writes out what is still buffered, so Out must stay open until after this.
    jpeg_finish_compress(&Info);
    jpeg_destroy_compress(&Info);
    std::fclose(Out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const TSeed Seeds[] = {
        {"baseline-8x8.jpg", 8, 8, 3, JCS_RGB, false, false, false, 0, 75},
        {"gray-16x8.jpg", 16, 8, 1, JCS_GRAYSCALE, false, false, false, 0, 90},
        {"progressive-17x13.jpg", 17, 13, 3, JCS_RGB, true, false, false, 0, 60},
        {"restart-24x16.jpg", 24, 16, 3, JCS_RGB, false, false, false, 1, 50},
        {"full-chroma-9x9.jpg", 9, 9, 3, JCS_RGB, false, false, true, 0, 95},
        {"arithmetic-8x8.jpg", 8, 8, 3, JCS_RGB, false, true, false, 0, 75},
        {"cmyk-8x8.jpg", 8, 8, 4, JCS_CMYK, false, false, false, 0, 75},
    };
    for (const TSeed& S : Seeds)
        Write(argv[1], S);
    return 0;
}
