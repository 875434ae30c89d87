# The column sweep: error against the number of input columns, one curve per
# signal. Expects: data (folder), signals (names, space separated), out,
# width, height.
load dir . "plot_style.gp"

set title ".colscan: logic-cover error against the number of input columns\nseries length N = 500, threshold ε = 0.03, 400 trials per point"
set xlabel "number of input columns k"
set ylabel "mean error count / N   (N = 500)"
set xrange [0:52]
set xtics 0, 5, 50
set mxtics 5

label(s) = s eq "logistic" ? "logistic (r = 3.8)" : \
           s eq "ar" ? "ar (AR(1), a = -0.8, rescaled)" : \
           s eq "sine" ? "sine (40 samples per period)" : \
           s eq "random" ? "random (uniform noise)" : s
style(s) = s eq "logistic" ? 1 : s eq "ar" ? 2 : s eq "sine" ? 3 : 4

plot for [s in signals] sprintf("%s/.colscan-%s.csv", data, s) using 1:2 \
     with linespoints ls style(s) title label(s)
