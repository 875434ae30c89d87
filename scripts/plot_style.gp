# Common look of the sweep figures. Expects: out (PNG path), width, height.
set terminal pngcairo size width, height noenhanced font "DejaVu Sans,13" linewidth 1.5
set output out
set encoding utf8
set style line 100 lc rgb "#c4c4c4" lw 0.8 dt solid
set grid xtics ytics ls 100
set border 3 lw 1
set tics nomirror out
set mxtics
set mytics
set yrange [0:*]
set format y "%g"
# Outside the plot area so that no legend ever hides a curve.
set key below horizontal center reverse Left width 3 height 1 samplen 3 spacing 1.3
set style line 1 lc rgb "#0072b2" lw 2 pt 7 ps 0.55
set style line 2 lc rgb "#d55e00" lw 2 pt 5 ps 0.55
set style line 3 lc rgb "#009e73" lw 2 pt 9 ps 0.65
set style line 4 lc rgb "#7a7a7a" lw 2 pt 13 ps 0.65
