# The length sweep at one threshold: error against the series length on a
# logarithmic axis. Expects: data (folder), threshold (as in the file names),
# signals (names, space separated), out, width, height.
load dir . "plot_style.gp"

set title sprintf(".lenscan %s: logic-cover error against the series length\nthreshold ε = %s, 30 input columns, 400 trials per point", threshold, threshold)
set xlabel "series length N (logarithmic)"
set ylabel "mean error count / N"
set logscale x
set xrange [90:11000]
set xtics ("100" 100, "200" 200, "500" 500, "1000" 1000, "2000" 2000, "5000" 5000, "10000" 10000)
set mxtics 10

label(s) = s eq "logistic" ? "logistic (r = 3.8)" : \
           s eq "ar" ? "ar (AR(1), a = -0.8, rescaled)" : s
style(s) = s eq "logistic" ? 1 : 2

plot for [s in signals] sprintf("%s/.lenscan-%s-%s.csv", data, threshold, s) using 1:2 \
     with lines ls style(s) title label(s)
