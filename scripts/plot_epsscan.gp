# The threshold sweep: error against the recurrence threshold on a logarithmic
# axis. Expects: data (folder), out, width, height.
load dir . "plot_style.gp"

set title ".epsscan: logic-cover error against the recurrence threshold\nAR(1) series (a = -0.8, rescaled) of N = 10000 samples, 30 input columns, 400 trials per point"
set xlabel "recurrence threshold ε (logarithmic)"
set ylabel "mean error count / N   (N = 10000)"
set logscale x
set xrange [0.009:1.1]
set xtics ("0.01" 0.01, "0.02" 0.02, "0.05" 0.05, "0.1" 0.1, "0.2" 0.2, "0.5" 0.5, "1" 1)
set mxtics 10

plot sprintf("%s/.epsscan-ar.csv", data) using 1:2 with linespoints ls 2 title "ar (AR(1), a = -0.8, rescaled)"
