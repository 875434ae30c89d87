"""The command's CSV and TSV files hold one table each, so pandas reads every one of them into
a clean frame: one header, the expected columns, a row per record and numbers as numbers."""

import pytest

MEASURE_COLUMNS = ["measure", "value", "mean", "std", "z", "p_greater", "p_less", "p_two_sided"]

# (subcommand options, the output's first columns and rows, the significance table's first
# columns and rows); each run also writes --significance-file.
RUNS = [
    (["rqa", "-m", "2", "-e", "0.3", "--surrogates", "4"], ["n", "eps", "RR"], 1,
     MEASURE_COLUMNS, 17),
    (["cover", "-e", "0.3", "-k", "3", "-T", "10", "--surrogates", "4", "--details-file",
      "{folder}/details.{ext}"], ["n", "eps", "mean_error"], 1, MEASURE_COLUMNS, 1),
    (["sweep", "-m", "2", "--rate", "0.02:0.08:3", "--surrogates", "4"],
     ["target_rate", "n", "eps", "rate", "RR"], 3, ["target_rate"] + MEASURE_COLUMNS, 3 * 17),
]


@pytest.mark.parametrize("ext,sep", [("csv", ","), ("tsv", "\t")])
@pytest.mark.parametrize("options,columns,rows,test_columns,test_rows", RUNS)
def test_each_file_reads_into_one_clean_frame(command, henon, ext, sep, options, columns, rows,
                                              test_columns, test_rows):
    pandas = pytest.importorskip("pandas")
    data = command.write("henon.txt", henon)
    folder = command.folder
    options = [o.format(folder=folder, ext=ext) for o in options]
    command.run(*options, data, "-f", ext, "-o", folder / f"out.{ext}", "--significance-file",
                folder / f"test.{ext}")
    out = pandas.read_csv(folder / f"out.{ext}", sep=sep)
    test = pandas.read_csv(folder / f"test.{ext}", sep=sep)
    assert list(out.columns[:len(columns)]) == columns and len(out) == rows
    assert list(test.columns) == test_columns and len(test) == test_rows
    for frame in (out, test):
        numbers = frame.drop(columns=[c for c in ("measure",) if c in frame])
        assert all(kind.kind in "fi" for kind in numbers.dtypes), numbers.dtypes
    if options[0] == "cover":
        details = pandas.read_csv(folder / f"details.{ext}", sep=sep)
        assert len(details) == 10 and "target" in details
