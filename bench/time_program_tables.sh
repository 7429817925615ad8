# The tables of bench/time_program.sh (sourced by it), in Markdown, from the
# records of $work_dir/results (bench/time_program_rows.sh); a cell that
# could not be measured reads "–".

# The awk functions that every table uses: the records read into arrays
# (wall[ROW, LABEL], cpu[ROW, LABEL], kernel[ROW, WHICH], one_thread[N,
# WHICH]), the rows of the main table in the order measured, and cells.
table_awk_library='
BEGIN { FS = "\t" }
$1 == "run" { if (!($2 in seen)) { seen[$2] = 1; if ($2 ~ /^[0-9]+ /) rows[++row_count] = $2 }
              wall[$2, $3] = $5; cpu[$2, $3] = $9 }
$1 == "kernel" { kernel[$2, $3] = $4 }
$1 == "one_thread" { one_thread[$2, $3] = $4; one_thread_kernel[$2, $3] = $5 }
function ms(value) { return value == "" ? "–" : sprintf("%.2f", value) }
function ratio(a, b) { return a == "" || b == "" || b == 0 ? "–" : sprintf("%.2f", a / b) }
function core_count_of(row,    parts, on) {
    split(row, parts, " "); on = parts[2]
    return on == "all" ? cores : split(on, parts, ",")
}
function cores_cell(row,    parts) { split(row, parts, " "); return parts[2] == "all" ? "all " cores : parts[2] }
function n_of(row,    parts) { split(row, parts, " "); return parts[1] }
# The design limit: the one-thread evaluation divided by the cores, plus
# the floor of the same row.
function limit(row, which,    t) {
    t = one_thread[n_of(row), which]
    return t == "" || wall[row, "floor"] == "" ? "" : t / core_count_of(row) + wall[row, "floor"]
}
'

results_awk() {
    awk -v cores="$core_count" -v avx2_columns="$have_avx2_columns" "$table_awk_library$1" "$results"
}

print_wall_table() {
    echo
    echo "wall time, medians in ms (the limit: the one-thread evaluation in-process divided by the cores, plus the floor):"
    echo
    results_awk '
END {
    if (avx2_columns == "true") {
        print "| N | cores | kernel | calcola | ÷ MPFR | ÷ floor | AVX2 | ÷ MPFR | ÷ floor | floor | MPFR | gp | limit | limit ÷ MPFR | AVX2 limit | ÷ MPFR |"
        print "|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|---|"
    } else {
        print "| N | cores | kernel | calcola | ÷ MPFR | ÷ floor | floor | MPFR | gp | limit | limit ÷ MPFR |"
        print "|---|---|---|---|---|---|---|---|---|---|---|"
    }
    for (i = 1; i <= row_count; ++i) {
        r = rows[i]; c = wall[r, "calcola"]; a = wall[r, "avx2"]; m = wall[r, "mpfr"]; f = wall[r, "floor"]
        printf "| %s | %s | %s", n_of(r), cores_cell(r), kernel[r, "auto"] (avx2_columns == "true" ? " / " kernel[r, "avx2"] : "")
        printf " | %s | %s | %s", ms(c), ratio(c, m), ratio(c, f)
        if (avx2_columns == "true") printf " | %s | %s | %s", ms(a), ratio(a, m), ratio(a, f)
        printf " | %s | %s | %s | %s | %s", ms(f), ms(m), ms(wall[r, "gp"]), ms(limit(r, "auto")), ratio(limit(r, "auto"), m)
        if (avx2_columns == "true") printf " | %s | %s", ms(limit(r, "avx2")), ratio(limit(r, "avx2"), m)
        print " |"
    }
    for (key in one_thread_kernel) { split(key, k, SUBSEP); names[k[2]] = one_thread_kernel[key] }
    if ("auto" in names) printf "\nthe one-thread evaluation in-process: %s kernel", names["auto"]
    if ("avx2" in names) printf "; AVX2 limit: %s kernel", names["avx2"]
    if ("auto" in names) print ""
}'
}

print_cpu_table() {
    echo
    echo "CPU time (user + system, every thread), medians in ms:"
    echo
    results_awk '
END {
    print "| N | cores | calcola | " (avx2_columns == "true" ? "AVX2 | " : "") "floor | MPFR | gp | calcola ÷ MPFR |"
    print "|---|---|---|---|---|---|---|" (avx2_columns == "true" ? "---|" : "")
    for (i = 1; i <= row_count; ++i) {
        r = rows[i]
        printf "| %s | %s | %s", n_of(r), cores_cell(r), ms(cpu[r, "calcola"])
        if (avx2_columns == "true") printf " | %s", ms(cpu[r, "avx2"])
        printf " | %s | %s | %s | %s |\n", ms(cpu[r, "floor"]), ms(cpu[r, "mpfr"]), ms(cpu[r, "gp"]), ratio(cpu[r, "calcola"], cpu[r, "mpfr"])
    }
}'
}

print_load_table() {
    [[ -n ${load_note:-} ]] || return 0
    echo
    echo "49999 under load, wall / CPU medians in ms ($load_note):"
    echo
    results_awk '
function both(row, label) { return wall[row, label] == "" ? "–" : ms(wall[row, label]) " / " ms(cpu[row, label]) }
END {
    print "| load | calcola, all cores | calcola, the idle cores | calcola, one core | floor | MPFR | all ÷ one core | all ÷ the idle cores | all ÷ MPFR |"
    print "|---|---|---|---|---|---|---|---|---|"
    split("every core busy|half the cores busy|the other half busy", loads, "|")
    for (i = 1; i <= 3; ++i) {
        r = loads[i]; c = wall[r, "calcola"]
        printf "| %s | %s | %s | %s | %s | %s", r, both(r, "calcola"), both(r, "calcola, the idle cores"), both(r, "calcola, one core"),
               both(r, "floor"), both(r, "mpfr")
        printf " | %s | %s | %s |\n", ratio(c, wall[r, "calcola, one core"]), ratio(c, wall[r, "calcola, the idle cores"]), ratio(c, wall[r, "mpfr"])
    }
}'
    if [[ -s $work_dir/evaluation_alone ]]; then
        echo
        echo "the evaluation of 49999 alone, in-process, with every core busy (medians of 9):"
        cat "$work_dir/evaluation_alone"
    fi
}

print_start_up_table() {
    echo
    echo "where the start of a small request goes: the floor program with one thing more, request 100, one session of $((runs * 3)) alternating runs, ms:"
    echo
    results_awk '
$1 == "run" && $2 == "start-up" { order[++steps] = $3; least[$3] = $6 }
END {
    print "| step | wall median | least | beyond the floor | CPU median |"
    print "|---|---|---|---|---|"
    f = wall["start-up", "floor"]
    for (i = 1; i <= steps; ++i) {
        s = order[i]; w = wall["start-up", s]
        printf "| %s | %s | %s | %+.2f | %s |\n", s, ms(w), ms(least[s]), w - f, ms(cpu["start-up", s])
    }
}'
}

# The goals that the table measures, each against its target.
print_goals() {
    echo
    echo "goals:"
    echo
    results_awk '
function goal(text, row, label, anchor, target,    value) {
    value = ratio(wall[row, label], wall[row, anchor])
    printf "| %s | %s | at most %.2f | %s |\n", text, value, target, value == "–" ? "not measured" : value + 0 <= target ? "met" : "short"
}
END {
    print "| goal | measured | target | |"
    print "|---|---|---|---|"
    goal("100 ÷ the floor", "100 all", "calcola", "floor", 1.05)
    goal("2500 ÷ the floor", "2500 all", "calcola", "floor", 1.10)
    goal("10000 ÷ MPFR", "10000 all", "calcola", "mpfr", 0.8)
    for (i = 1; i <= row_count; ++i) {
        r = rows[i]
        if (n_of(r) != 49999) continue
        target = core_count_of(r) == 1 ? 0.65 : core_count_of(r) == 2 ? 0.45 : 0.25
        goal("49999 on " cores_cell(r) " ÷ MPFR", r, "calcola", "mpfr", target)
        if (avx2_columns == "true") goal("49999 on " cores_cell(r) " ÷ MPFR, AVX2", r, "avx2", "mpfr", target)
    }
    goal("every core busy: all cores ÷ one core", "every core busy", "calcola", "calcola, one core", 1.0)
    goal("half the cores busy: all cores ÷ the idle cores", "half the cores busy", "calcola", "calcola, the idle cores", 1.1)
    goal("the other half busy: all cores ÷ the idle cores", "the other half busy", "calcola", "calcola, the idle cores", 1.1)
}'
}
