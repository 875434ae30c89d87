// End-to-end runs of the built program: exit statuses, one-line messages, outputs that are
// written whole or not at all, interrupted runs.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/cli/run_cli.hpp"
#include "tests/support/files.hpp"
#include "tests/support/run_program.hpp"

namespace {

namespace fs = std::filesystem;
using cli_test::CliResult;
using cli_test::run_cli;

// One run that must fail: what the program is given and how it must answer. The rows below fill
// the fields by position, so reordering the fields means reordering every row.
struct BadRun {
  std::vector<std::string> args;
  // Bytes for standard input. A row with a zero byte needs the s suffix: "3x\0y"s keeps all four
  // characters, where a plain literal turned into a string would stop after "3x".
  std::string input;
  // In the rows, 2 means the command line itself is refused and 1 that the data or a file is at
  // fault. A missing --block gives 2; --block 3 gives 1, as it is too long only for the 2 samples
  // read.
  int status;
  // Left empty, the text is not compared, but it must still be exactly one line.
  std::string message;  // the whole of standard error
};

// Each row is a separate run of the program. They can share one temporary folder because none may
// leave a picture in it: a file written by one run would fail the checks of that run and of those
// after it.
TEST(CommandLine, BadRunsGetOneLineAndTheirStatus) {
  using namespace std::string_literals;
  test_support::TempDir dir;
  const std::string png = (dir.path() / "p.png").string();
  // A folder whose name ends in .png, so the check of the extension passes and the run gets as far
  // as the output itself.
  const std::string folder_png = (dir.path() / "folder.png").string();
  fs::create_directory(folder_png);
  // Enough samples to pass the memory limit of the network command: 30000 rows of 30000 bits are
  // 900 million bits, about 112.5 million bytes, the 113 MB of the expected message against a
  // limit of 68 MB.
  std::string thirty_thousand_lines;
  for (int k = 0; k < 30000; ++k) thirty_thousand_lines += "1\n";
  // Several expected texts follow from the numbers in their row. Dimension 3 with delay 2 spans 2
  // * 2 + 1 = 5 samples, so 4 are too few. Ten times a deviation of 1e308 passes the largest
  // double, about 1.8e308; 1e-20 times 5e-311 falls below the smallest positive one, about
  // 4.9e-324. A 9 x 2 binary bitmap takes 2 bytes a row, 4 in all. An .npy header must be as long
  // as it declares: 0x42 is 66, here 58 characters, 7 spaces and a newline.
  const std::vector<BadRun> cases = {
      {{"plot", "-e", "0.5", "-o", png}, "1\n2\nx\n", 1, "stdin:3:1: \"x\" is not a number\n"},
      {{"plot", "-e", "0.5", "-o", png}, "1\n1.2.3\n", 1, "stdin:2:1: \"1.2.3\" is not a number\n"},
      {{"plot", "-e", "0.5", "-o", png}, "1\n-inf\n", 1, "stdin:2:1: \"-inf\" is not finite\n"},
      {{"plot", "-e", "0.5", "-o", png},
       "1 2\n3\n",
       1,
       "stdin:2:2: row has 1 value, line 1 has 2\n"},
      {{"plot", "-e", "0.5", "-o", png},
       "",
       1,
       "stdin: no data (the input is empty or only comments)\n"},
      {{"plot", "-e", "0.5", "-c", "4", "-o", png},
       "1 2\n",
       1,
       "stdin: column 4 does not exist: the input has 2 columns\n"},
      {{"plot", "-e", "0.5", "-m", "3", "-t", "2", "-o", png},
       "1\n2\n3\n4\n",
       1,
       "stdin: series of 4 samples is too short for dimension 3 and delay 2\n"},
      {{"plot", "-e", "0.5", "-o", png, "/nonexistent/data.txt"},
       "",
       1,
       "/nonexistent/data.txt: cannot open: No such file or directory\n"},
      {{"plot", "-e", "0", "-o", png},
       "1\n",
       2,
       "rpcover plot: --eps: 0 is not a finite number above 0 (see rpcover plot --help)\n"},
      {{"plot", "-e", "nan", "-o", png},
       "1\n",
       2,
       "rpcover plot: --eps: nan is not a finite number above 0 (see rpcover plot --help)\n"},
      {{"plot", "-o", png},
       "1\n",
       2,
       "rpcover plot: give exactly one of -e/--eps, --eps-std, --rate, --eps-max, --eps-mean, "
       "--neighbours, --local-rate, --corridor (see rpcover plot --help)\n"},
      {{"plot", "-e", "1", "-c", "0", "-o", png},
       "1\n",
       2,
       "rpcover plot: --column 0: columns are counted from 1 (see rpcover plot --help)\n"},
      {{"plot", "-e", "1", "--delimiter", "ab", "-o", png},
       "1\n",
       2,
       "rpcover plot: --delimiter: \"ab\" is not one character, \"tab\" or \"space\" (see rpcover "
       "plot --help)\n"},
      {{"plot", "-e", "1"},
       "1\n",
       2,
       "rpcover plot: -o/--output or --figure: name the PNG file to write (see rpcover plot "
       "--help)\n"},
      {{"generate", "logistic", "100", "--param", "r=5"},
       "",
       1,
       "logistic: sample 12 is not finite (-inf); choose other parameters\n"},
      {{"cover", "-e", "0.1", "-T", "0"},
       "1\n",
       2,
       "rpcover cover: --trials: Value 0 not in range 1 to 134217728 (see rpcover cover "
       "--help)\n"},
      {{"cover", "-e", "0.1", "-T", "134217729"}, "1\n", 2, ""},
      {{"plot", "-e", "0.5", "-o", (dir.path() / "p.jpg").string()},
       "1\n2\n",
       2,
       "rpcover plot: --output: the picture is written as PNG: name the file *.png (see rpcover "
       "plot --help)\n"},
      {{"plot", "-e", "0.5", "-o", png + ".PNG.txt"}, "1\n2\n", 2, ""},
      {{"cover", "-e", "0.1", "-k", "-1"}, "1\n", 2, ""},
      {{"cover", "-e", "0.1", "--eps-std", "1"}, "1\n", 2, ""},
      {{"surrogate", "-n", "0"},
       "1\n2\n",
       2,
       "rpcover surrogate: --count: Value 0 not in range 1 to 1073741824 (see rpcover surrogate "
       "--help)\n"},
      {{"surrogate", "--method", "wavelet"},
       "1\n2\n",
       2,
       "rpcover surrogate: --method: wavelet not in {shuffle,block,fourier,aaft,iaaft,twin} (see "
       "rpcover surrogate --help)\n"},
      {{"surrogate", "--method", "block"},
       "1\n2\n",
       2,
       "rpcover surrogate: --method block needs --block L (see rpcover surrogate --help)\n"},
      {{"surrogate", "--method", "fourier", "--iterations", "5"},
       "1\n2\n",
       2,
       "rpcover surrogate: --iterations and --tolerance are for --method iaaft (see rpcover "
       "surrogate --help)\n"},
      {{"surrogate", "--method", "block", "--block", "3"},
       "1\n2\n",
       1,
       "stdin: block length must be 1 to the series length 2, not 3\n"},
      {{"surrogate", "--method", "iaaft"},
       "4\n4\n4\n",
       1,
       "stdin: series is constant: iaaft has no spectrum to match\n"},
      {{"rqa", "-e", "0.1", "--surrogates", "5", "--window", "2"},
       "1\n2\n3\n",
       2,
       "rpcover rqa: --surrogates tests the whole plot, not with --window (see rpcover rqa "
       "--help)\n"},
      {{"rqa", "-e", "0.1", "--plot", png},
       "1\n2\n3\n",
       2,
       "rpcover rqa: --plot needs --surrogates K (see rpcover rqa --help)\n"},
      {{"sweep", "-e", "0.1:0.2:2", "--significance-file", png, "--surrogate-seed", "4"},
       "1\n2\n3\n",
       2,
       "rpcover sweep: --surrogate-seed, --significance-file need --surrogates K (see rpcover "
       "sweep --help)\n"},
      // CSV and TSV hold one table a file: the test's table needs a file of its own.
      {{"rqa", "-e", "0.1", "--surrogates", "5", "-f", "csv"},
       "1\n2\n3\n",
       2,
       "rpcover rqa: -f csv holds one table a file: give --significance-file FILE for the "
       "significance table (see rpcover rqa --help)\n"},
      {{"cover", "-e", "0.1", "--surrogates", "5", "-f", "tsv", "-o", png},
       "1\n2\n3\n",
       2,
       "rpcover cover: -f tsv holds one table a file: give --significance-file FILE for the "
       "significance table (see rpcover cover --help)\n"},
      {{"sweep", "-e", "0.1:0.2:2", "--surrogates", "5", "-f", "csv", "--plot", png},
       "1\n2\n3\n",
       2,
       "rpcover sweep: -f csv holds one table a file: give --significance-file FILE for the "
       "significance table (see rpcover sweep --help)\n"},
      {{"rqa", "-e", "0.1", "--surrogates", "5", "--significance-file", png, "-o", png},
       "1\n2\n3\n",
       2,
       "rpcover rqa: --significance-file and -o/--output name the same file: give two files "
       "(see rpcover rqa --help)\n"},
      {{"cover", "-e", "0.1", "--surrogates", "5", "--significance-file", png, "--details-file",
        png},
       "1\n2\n3\n",
       2,
       "rpcover cover: --details-file names the same file as another output: give two files "
       "(see rpcover cover --help)\n"},
      {{"sweep", "-e", "0.1:0.2:2", "--plot", png, "-o", png},
       "1\n2\n3\n",
       2,
       "rpcover sweep: --plot names the same file as another output: give two files (see "
       "rpcover sweep --help)\n"},
      // A picture is put in place only with the other outputs: a failing -o leaves none.
      {{"rqa", "-e", "1.5", "--surrogates", "3", "--plot", png, "-o", "/dev/full"},
       "1\n3\n2\n5\n4\n6\n2\n",
       1,
       "/dev/full: cannot write: No space left on device\n"},
      {{"sweep", "-e", "1:2:2", "--plot", png, "-o", "/nonexistent/x.csv"},
       "1\n3\n2\n5\n4\n6\n2\n",
       1,
       "/nonexistent/x.csv: cannot create: No such file or directory\n"},
      // What a sweep of a cross or joint plot does not do.
      {{"sweep", "-e", "0.1:0.2:2", "--cross", "b.txt", "--measure", "cover"},
       "1\n2\n3\n",
       2,
       "rpcover sweep: --cross and --joint sweep the measures, not --measure cover (see rpcover "
       "sweep --help)\n"},
      {{"sweep", "-e", "0.1:0.2:2", "--joint", "b.txt", "--surrogates", "3"},
       "1\n2\n3\n",
       2,
       "rpcover sweep: --surrogates tests one series' plot, not with --cross or --joint (see "
       "rpcover sweep --help)\n"},
      {{"sweep", "-e", "0.1:0.2:2", "--cross", "-"},
       "1\n2\n3\n",
       2,
       "rpcover sweep: the first series and the second cannot both be standard input (see "
       "rpcover sweep --help)\n"},
      {{"sweep", "-e", "0.1:0.2:2", "--cross", "a", "--joint", "b"}, "", 2, ""},
      {{"sweep", "-m", "1:3", "--neighbours", "2", "--cross", "b.txt"},
       "1\n2\n3\n",
       2,
       "rpcover sweep: --neighbours and --local-rate are for one series' plot, not with --cross "
       "or --joint (see rpcover sweep --help)\n"},
      {{"sweep", "-m", "1:3", "--neighbours", "2", "--surrogates", "3", "--surrogate-method",
        "twin"},
       "1\n2\n3\n",
       2,
       "rpcover sweep: --neighbours and --local-rate give no eps for the twin surrogates' plot: "
       "take another --surrogate-method (see rpcover sweep --help)\n"},
      {{"sweep", "-e", "0.1:0.2:2", "--cross", "/nonexistent/b.txt", "--plot", png},
       "1\n2\n3\n",
       1,
       "/nonexistent/b.txt: cannot open: No such file or directory\n"},
      {{"cover", "-e", "0.1", "--surrogates", "5", "--surrogate-method", "block"},
       "1\n2\n3\n",
       2,
       "rpcover cover: --surrogate-method block needs --surrogate-block L (see rpcover cover "
       "--help)\n"},
      {{"rqa", "-e", "0.1", "--surrogates", "5", "-c", "1", "-c", "2"},
       "1 2\n2 3\n3 1\n",
       2,
       "rpcover rqa: --surrogates tests one series: give one -c/--column (see rpcover rqa "
       "--help)\n"},
      {{"rqa", "-e", "0.1", "--surrogates", "5", "--surrogate-method", "iaaft", "--plot", png},
       "2\n2\n2\n",
       1,
       "stdin: series is constant: iaaft has no spectrum to match\n"},
      {{"embed", "--max-delay", "0"},
       "1\n",
       2,
       "rpcover embed: --max-delay: Value 0 not in range 1 to 1073741824 (see rpcover embed "
       "--help)\n"},
      {{"embed", "--max-dimension", "0"}, "1\n", 2, ""},
      {{"embed", "-t", "0"}, "1\n", 2, ""},
      {{"embed", "-f", "csv"},
       "1\n",
       2,
       "rpcover embed: csv and tsv hold one table: choose --table delay, dimension or "
       "suggestions (see rpcover embed --help)\n"},
      {{"embed", "-c", "1", "-c", "2"}, "1 2\n3 4\n5 6\n", 2, ""},
      {{"embed"}, "1\n2\n3\n", 1, "stdin: max_delay must be below the series length (3 samples)\n"},
      {{"embed", "--max-delay", "2", "-t", "1", "--plot", png},
       "1\n2\n4\n3\n5\n",
       1,
       "stdin: series of 5 samples is too short for max_dimension 10, delay 1 and theiler 1 (it "
       "needs 12)\n"},
      {{"embed", "--max-delay", "1"},
       "1\n2\n4\n3\n",
       1,
       "stdin: the mutual information has no first minimum within --max-delay 1; give the "
       "delay with -t\n"},
      {{"embed", "--max-delay", "2"}, "3\n3\n3\n3\n", 1, "stdin: series must not be constant\n"},
      {{"plot", "-e", "0.5", "-o", png},
       "1\n2\n3x\0y\n"s,
       1,
       "stdin:3: not a text file (it holds the control byte 0x00)\n"},
      {{"plot", "-e", "0.5", "-o", png}, "1\r2\rx\r", 1, "stdin:3:1: \"x\" is not a number\n"},
      {{"plot", "-e", "0.5", "-c", "a\nb", "-o", png},
       "a\n1\n",
       1,
       "stdin: no column named \"a\\nb\" (columns: a)\n"},
      {{"plot", "-e", "0.5", "--delimiter", "\x01\r", "-o", png},
       "1\n",
       2,
       "rpcover plot: --delimiter: \"\\x01\\r\" is not one character, \"tab\" or \"space\" (see "
       "rpcover plot --help)\n"},
      {{"plot", "--eps-std", "10", "-o", png},
       "1e308\n-1e308\n",
       1,
       "stdin: factor 10 times the input's standard deviation 1e+308 overflows the largest "
       "double: give the threshold itself (eps)\n"},
      {{"plot", "--eps-std", "1e-20", "-o", png},
       "0\n1e-310\n",
       1,
       "stdin: factor 1e-20 times the input's standard deviation 5e-311 underflows to 0: give "
       "the threshold itself (eps)\n"},
      {{"plot", "-e", "0.5", "-o", folder_png},
       "1\n2\n",
       1,
       folder_png + ": cannot write: is a directory\n"},
      {{"rqa", "-e", "0.5", "--histograms", "h.json", "-o", "./h.json"},
       "1\n",
       2,
       "rpcover rqa: --histograms and -o/--output name the same file: give two files (see "
       "rpcover rqa --help)\n"},
      {{"cover", "-e", "0.1", "--seed", "-1"},
       "1\n",
       2,
       "rpcover cover: --seed: must be 0 or more, not -1 (see rpcover cover --help)\n"},
      {{"generate", "ar", "10", "--seed", "-1"},
       "",
       2,
       "rpcover generate: --seed: must be 0 or more, not -1 (see rpcover generate --help)\n"},
      {{"network", "-e", "0.5", "--step", "2"},
       "1\n",
       2,
       "rpcover network: --step needs --window (see rpcover network --help)\n"},
      {{"network", "-e", "0.5", "--window", "2", "--nodes", "n.csv"},
       "1\n",
       2,
       "rpcover network: --nodes is for the whole plot, not with --window (see rpcover network "
       "--help)\n"},
      {{"network", "-e", "0.5", "--betweenness"},
       "1\n",
       2,
       "rpcover network: --betweenness is a per-node measure: give --nodes FILE for it (see "
       "rpcover network --help)\n"},
      {{"network", "-e", "0.5", "--nodes", "n.csv", "-o", "./n.csv"},
       "1\n",
       2,
       "rpcover network: --nodes and -o/--output name the same file: give two files (see "
       "rpcover network --help)\n"},
      {{"network", "-e", "0.5", "-w", "0"},
       "1\n",
       2,
       "rpcover network: -w/--theiler: must be 1 or more (a network has no loops) (see rpcover "
       "network --help)\n"},
      {{"network", "-e", "0.5", "--window", "4"},
       "1\n2\n3\n",
       1,
       "stdin: window of 4 vectors is longer than the 3 vectors of the series\n"},
      {{"network", "-e", "0.5"},
       thirty_thousand_lines,
       1,
       "stdin: network: the bit rows of 30000 vectors take 113 MB, above the memory limit of 68 "
       "MB (memory_limit)\n"},
      {{"frobnicate", "data.txt"},
       "",
       2,
       "rpcover: \"frobnicate\" is not a subcommand (choose one of rqa, cover, plot, sweep, "
       "generate, embed, network, surrogate, rqa-plot) (see rpcover --help)\n"},
      {{"plot", "-e", "0.5", "-o", png, "--figure", png},
       "1\n2\n",
       2,
       "rpcover plot: -o/--output and --figure name the same file: give two files (see rpcover "
       "plot --help)\n"},
      {{"plot", "-e", "0.5", "--figure", (dir.path() / "p.jpg").string()}, "1\n2\n", 2, ""},
      // A given plot: the matrix must be square, the file an .npy or PBM whose header and size
      // agree; the options are those of the lines and the output only.
      {{"rqa-plot", "-"},
       "P1 3 2\n1 0 0\n0 1 1\n",
       1,
       "stdin: plot must be square for an auto plot, got 2 x 3\n"},
      {{"rqa-plot", "-"}, "P1 0 0\n", 1, "stdin: plot must hold at least one cell\n"},
      {{"rqa-plot", "-"}, "1\n2\n", 1, "stdin: not an .npy file or a PBM bitmap (P1 or P4)\n"},
      {{"rqa-plot", "-"},
       "\x93NUMPY\x01\x00\x42\x00{'descr': '|O', 'fortran_order': False, 'shape': (2, 2), }"s +
           std::string(7, ' ') + "\n",
       1,
       "stdin: an object array (dtype '|O') is not read: save a bool array\n"},
      {{"rqa-plot", "-"},
       "\x93NUMPY\x01\x00\x42\x00{'descr': '|b1', 'fortran_order': False, 'shape': (2, 2), }"s +
           std::string(6, ' ') + "\n\x01\x00\x00"s,
       1,
       "stdin: the shape 2 x 2 needs 4 bytes of data, standard input holds 3 (truncated)\n"},
      // Its message names this machine's memory: see GivenPlotCommand.
      {{"rqa-plot", "-"},
       "\x93NUMPY\x01\x00\x4e\x00{'descr': '|b1', 'fortran_order': False, 'shape': (3000000000, "
       "3000000000), }\n"s,
       1,
       ""},
      {{"rqa-plot", "-"},
       "P4 9 2\n\x01",
       1,
       "stdin: the 9 x 2 bitmap needs 4 bytes of pixels, standard input holds 1 (truncated)\n"},
      {{"rqa-plot", "/nonexistent/plot.npy"},
       "",
       1,
       "/nonexistent/plot.npy: cannot open: No such file or directory\n"},
      {{"rqa-plot", "-", "--lmin", "0"}, "P1 1 1 1\n", 2, ""},
      {{"rqa-plot", "-", "-e", "0.5"}, "P1 1 1 1\n", 2, ""},
      {{"rqa-plot"}, "P1 1 1 1\n", 2, ""},
      {{"nosuch"}, "", 2, ""},
      {{}, "", 2, ""},
  };
  for (const BadRun& c : cases) {
    // The rows have no names, so the arguments identify the one that failed.
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.args, " ")));
    const CliResult result = run_cli(c.args, c.input);
    EXPECT_EQ(result.status, c.status);
    // Holds also for commands whose result would go to standard output, such as rqa without -o: a
    // failing run must not print part of a table.
    EXPECT_EQ(result.out, "");
    if (!c.message.empty()) {
      EXPECT_EQ(result.err, c.message);
    }
    // Covers the rows without an expected text too. It fails for no message, for two, and for one
    // that passes on a line break from the arguments: the column name made of a, a newline and b
    // has to come out escaped.
    EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    // This includes rows where another output is the one that fails, such as --plot on this path
    // with -o on /dev/full.
    EXPECT_FALSE(fs::exists(png));
    EXPECT_FALSE(fs::exists(dir.path() / "p.jpg"));
  }
}

// Help and version are answers, not errors: they go to standard output with status 0, while the
// refused runs above write to standard error and leave standard output empty.
TEST(CommandLine, HelpAndVersionSucceed) {
  const CliResult version = run_cli({"--version"});
  EXPECT_EQ(version.status, 0);
  // RPCOVER_TEST_VERSION has to be a string literal, since it is joined to its neighbours at
  // compile time. The comparison is exact, so an extra line of output would fail it.
  EXPECT_EQ(version.out, "rpcover " RPCOVER_TEST_VERSION "\n");
  // Two section titles are looked for and nothing else, so the wording of the help can change as
  // long as each of these subcommands still shows examples and its exit statuses.
  for (const char* sub : {"cover", "plot", "generate", "embed", "network", "surrogate"}) {
    const CliResult help = run_cli({sub, "--help"});
    EXPECT_EQ(help.status, 0) << sub;
    EXPECT_NE(help.out.find("Examples:"), std::string::npos) << sub;
    EXPECT_NE(help.out.find("Exit status"), std::string::npos) << sub;
  }
  // --rate says that its eps is found on floating-point distances.
  const CliResult rqa = run_cli({"rqa", "--help"});
  // The phrase is searched as it stands, so help text wrapped in the middle of it would fail here;
  // the whole text is printed then.
  EXPECT_NE(rqa.out.find("computed in floating point"), std::string::npos) << rqa.out;
}

// A failing run leaves an earlier output file as it was, and a path that cannot be written
// leaves nothing behind.
TEST(CommandLine, FailuresLeaveNoPartialOutput) {
  test_support::TempDir dir;
  const fs::path earlier = dir.path() / "plot.png";
  // The stream is a temporary object, so it is flushed and closed at the end of this statement,
  // before the program starts.
  std::ofstream(earlier) << "earlier";
  cli_test::CliRun bad;
  bad.dir = dir.path().string();
  bad.args = {"plot", "-e", "0.5", "-o", "plot.png"};
  // Two good lines and a bad third: the run fails on its data although the output path could be
  // written.
  bad.input = "1\n2\nbad\n";
  EXPECT_EQ(run_cli(bad).status, 1);
  // Opening the output for writing before the data had been read and accepted would have emptied
  // this file.
  EXPECT_EQ(test_support::read_file(earlier), "earlier");

  // Copied to keep the folder of the first run. The input is replaced by a valid series below, so
  // the path is what is left to fail.
  cli_test::CliRun missing = bad;
  missing.args = {"plot", "-e", "0.5", "-o", "no/such/folder/plot.png"};
  missing.input = "1\n2\n3\n";
  const CliResult result = run_cli(missing);
  EXPECT_EQ(result.status, 1);
  // The path is reported as it was given, relative to the folder of the run.
  EXPECT_EQ(result.err, "no/such/folder/plot.png: cannot create: No such file or directory\n");

  cli_test::CliRun directory = missing;
  // The folder in the way has a .png name, so the extension is not what stops the run.
  fs::create_directory(dir.path() / "taken.png");
  directory.args = {"plot", "-e", "0.5", "-o", "taken.png"};
  EXPECT_EQ(run_cli(directory).status, 1);
  // The two are plot.png and taken.png. A third would be a temporary file, or the folder "no" made
  // for the output that failed.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 2);
}

// A command of several outputs puts none in place when any of them fails, whether it fails as
// it is written aside (a missing folder, a folder in the way) or at the end (a full device):
// the folder holds what it held before, an earlier result as it was.
TEST(CommandLine, AFailingOutputLeavesNoOtherFile) {
  // Unlike BadRun this has no status, as each of these runs must end with 1: its arguments and
  // data are good and an output fails.
  struct Case {
    std::vector<std::string> args;
    std::string input;
    std::string message;
  };
  // Good data for both commands: seven samples for plot, and for rqa-plot a 4 x 4 bitmap with its
  // diagonal set, square as that command requires.
  const std::string series = "1\n3\n2\n5\n4\n6\n2\n";
  const std::string bitmap = "P1 4 4 1000 0100 0010 0001\n";
  // The failing output is the first, the last or the middle one of its run, so outputs handled
  // before it and outputs still to come are both covered.
  const std::vector<Case> cases = {
      {{"plot", "-e", "1.5", "-o", "full.png", "--figure", "figure.png"},
       series,
       "full.png: cannot write: No space left on device\n"},
      {{"plot", "-e", "1.5", "-o", "plot.png", "--figure", "no/figure.png"},
       series,
       "no/figure.png: cannot create: No such file or directory\n"},
      {{"plot", "-e", "1.5", "-o", "folder.png", "--figure", "figure.png"},
       series,
       "folder.png: cannot write: is a directory\n"},
      {{"rqa-plot", "-", "-o", "/dev/full", "--histograms", "h.txt", "--diagonal-rates", "d.txt"},
       bitmap,
       "/dev/full: cannot write: No space left on device\n"},
      {{"rqa-plot", "-", "-o", "earlier.txt", "--histograms", "h.txt", "--diagonal-rates",
        "no/d.txt"},
       bitmap,
       "no/d.txt: cannot create: No such file or directory\n"},
      {{"rqa-plot", "-", "-o", "earlier.txt", "--histograms", "folder.png", "--diagonal-rates",
        "d.txt"},
       bitmap,
       "folder.png: cannot write: is a directory\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", fmt::join(c.args, " ")));
    // Made anew for every case, so the count of entries below starts from the same three.
    test_support::TempDir dir;
    // The link has a .png name, so it passes the check of the extension and still leads to the
    // full device. The expected message names full.png, the path given, and not the device behind
    // it.
    fs::create_symlink("/dev/full", dir.path() / "full.png");
    fs::create_directory(dir.path() / "folder.png");
    // Stands for the result of an earlier run. Two cases name it as -o, where it must not be
    // replaced although this output by itself could be written.
    std::ofstream(dir.path() / "earlier.txt") << "earlier";
    cli_test::CliRun run;
    run.dir = dir.path().string();
    run.args = c.args;
    run.args.push_back("-q");
    run.input = c.input;
    const CliResult result = run_cli(run);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, c.message);
    EXPECT_EQ(result.out, "");
    // The three are full.png, folder.png and earlier.txt from above. A figure.png, h.txt or d.txt,
    // or a temporary file left behind, would make four.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), {}), 3);
    // The count above does not look inside folders, so this one is checked by itself.
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder.png"));
    EXPECT_EQ(test_support::read_file(dir.path() / "earlier.txt"), "earlier");
  }
}

// SIGINT and SIGTERM stop a long run promptly with 128 + the signal and leave no file.
TEST(CommandLine, InterruptedRunsLeaveNoFile) {
  // Long enough that the run should still be at work when the signal comes: 150000 samples make a
  // plot of 150000 x 150000, or 22.5 billion cells.
  std::string series;
  // The remainder is taken on integers before the division: k = 1 gives 919 / 1000.0 = 0.919 and k
  // = 2 gives 0.838. The largest product, 149999 * 7919 = 1187842081, fits a 32-bit int; beyond
  // about 271000 samples it would overflow.
  for (int k = 0; k < 150000; ++k) series += fmt::format("{}\n", (k * 7919) % 1000 / 1000.0);
  for (int signal : {SIGINT, SIGTERM}) {
    // A new folder for each signal, so the check for emptiness speaks for that run alone.
    test_support::TempDir dir;
    cli_test::CliRun run;
    run.dir = dir.path().string();
    run.args = {"plot", "-e", "0.01", "--threads", "2", "--size", "3000", "-o", "big.png"};
    run.input = series;
    run.signal = signal;
    // The delay has to fall inside the run: late enough for the program to have set up its
    // handling of signals, early enough that the picture is not finished. It depends on the speed
    // of the machine and on the length of the series, so change them together.
    run.signal_after = std::chrono::milliseconds(700);
    const CliResult result = run_cli(run);
    // SIGINT is 2 and SIGTERM is 15, so the statuses are 130 and 143, the values a shell reports
    // for a process ended by these signals.
    EXPECT_EQ(result.status, 128 + signal) << result.err;
    EXPECT_EQ(result.err, "rpcover plot: interrupted\n");
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

}  // namespace
