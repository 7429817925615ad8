# The measuring of bench/time_program.sh (sourced by it): each function adds
# records to $work_dir/results, one a line, fields separated by tabs:
#   run ROW LABEL RUNS WALL_MEDIAN WALL_LEAST WALL_Q1 WALL_Q3 CPU_MEDIAN
#   kernel ROW WHICH NAME              (WHICH: auto, or avx2 where forced)
#   one_thread N WHICH MILLISECONDS KERNEL
# A ROW is "N CORES" for the table (CORES "all" or a list), or the name of a
# load or of the start-up steps.

results=$work_dir/results
: > "$results"

# The shared libraries a program needs, as its dynamic section names them.
needed_libraries() {
    if ! command -v readelf > /dev/null; then
        echo "(no readelf to tell)"
        return
    fi
    readelf -d "$1" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p' | paste -sd ' ' -
}

# One session of alternating runs: ROW, then alternate_runs' commands
# (LABEL STDIN CORES [NAME=VALUE]... PROGRAM [ARGS...], separated by --).
alternate_session() {
    local row=$1
    shift
    echo "  $row: ${session_runs:-$runs} rounds" >&2
    "$alternate" "${session_runs:-$runs}" "$@" | sed "s/^/run\t$row\t/" >> "$results"
}

# The kernel that the bench's build of the program names for a request
# (CALCOLA_BENCH_KERNEL=WHICH) on those cores, "unknown" where it names none.
kernel_of() {
    local which=$1 n=$2 on=$3 name pin=()
    [[ $on != all ]] && command -v taskset > /dev/null && pin=(taskset -c "$on")
    name=$(CALCOLA_BENCH_KERNEL=$which "${pin[@]}" "$bench_program" < "$work_dir/request_$n" 2>&1 > /dev/null |
        sed -n 's/^calcola: kernel //p' | tail -n 1)
    echo "${name:-unknown}"
}

# The one-thread evaluation of each request in-process, medians of 9
# repetitions: with the kernel the program chooses, and with the AVX2 one
# where the table has AVX2 columns (its own benchmark where spigot_bench
# has one, otherwise the choice capped through CALCOLA_BENCH_KERNEL).
measure_one_thread_evaluations() {
    local which filter name
    echo "measuring the one-thread evaluations in-process" >&2
    for which in auto $($have_avx2_columns && echo avx2); do
        filter='^fast_one_thread/[0-3]$'
        if [[ $which == avx2 ]] && "$spigot_bench" --benchmark_list_tests 2> /dev/null | grep -q '^fast_avx2_one_thread/'; then
            filter='^fast_avx2_one_thread/[0-3]$'
        fi
        CALCOLA_BENCH_KERNEL=$which "$spigot_bench" --benchmark_filter="$filter" --benchmark_repetitions=9 --benchmark_min_time=0.1 \
            --benchmark_report_aggregates_only=true --benchmark_format=csv > "$work_dir/one_thread.csv" 2> "$work_dir/one_thread.err" || true
        name=$(sed -n 's/^calcola: kernel //p' "$work_dir/one_thread.err" | sort -u | paste -sd '/' -)
        [[ -z $name ]] && name=$([[ $which == avx2 && $filter == *avx2* ]] && echo avx2 || kernel_of "$which" 49999 "${cores[0]}")
        awk -F, -v which="$which" -v name="$name" 'BEGIN { split("100 2500 10000 49999", decimals, " ") }
            $1 ~ /_median"?$/ { match($1, /\/[0-9]+/); i = substr($1, RSTART + 1, RLENGTH - 1) + 1
                                printf "one_thread\t%s\t%s\t%s\t%s\n", decimals[i], which, $3, name }' \
            "$work_dir/one_thread.csv" >> "$results"
    done
}

# A row of the table: N decimals on CORES, the program and the anchors.
measure_row() {
    local n=$1 on=$2 row="$1 $2" commands
    commands=(calcola "$work_dir/request_$n" "$on" "$program")
    $have_avx2_columns && commands+=(-- avx2 "$work_dir/request_$n" "$on" CALCOLA_BENCH_KERNEL=avx2 "$bench_program")
    commands+=(-- floor "$work_dir/request_$n" "$on" "$floor")
    $have_mpfr && commands+=(-- mpfr /dev/null "$on" "$mpfr" "$n")
    $have_gp && commands+=(-- gp /dev/null "$on" gp -q -f "$work_dir/e_$n.gp")
    alternate_session "$row" "${commands[@]}"
    printf 'kernel\t%s\tauto\t%s\n' "$row" "$(kernel_of auto "$n" "$on")" >> "$results"
    $have_avx2_columns && printf 'kernel\t%s\tavx2\t%s\n' "$row" "$(kernel_of avx2 "$n" "$on")" >> "$results"
    return 0
}

# One busy process on each of the cores given, until stop_load.
start_load() {
    local core
    for core in "$@"; do
        taskset -c "$core" bash -c 'while :; do :; done' &
        busy_pids+=($!)
    done
    sleep 0.5
}

# 49999 with every allowed core busy, then with the upper half of them busy,
# then the lower half: the program on all cores against the program on one
# (a one-thread run), and with half busy also on the idle half alone.
measure_under_load() {
    local idle_count=$((core_count - core_count / 2)) idle_list busy_list request=$work_dir/request_49999 anchor=()
    if ! command -v taskset > /dev/null || ((core_count < 2)); then
        echo
        echo "under load: not measured (it needs taskset and two cores)"
        return 0
    fi
    idle_list=$(IFS=,; echo "${cores[*]:0:idle_count}")
    busy_list=$(IFS=,; echo "${cores[*]:idle_count}")
    $have_mpfr && anchor=(-- mpfr /dev/null all "$mpfr" 49999)
    start_load "${cores[@]}"
    alternate_session "every core busy" calcola "$request" all "$program" -- \
        "calcola, one core" "$request" "${cores[0]}" "$program" -- floor "$request" all "$floor" "${anchor[@]}"
    $have_limit && evaluation_alone > "$work_dir/evaluation_alone"
    stop_load
    start_load "${cores[@]:idle_count}"
    alternate_session "half the cores busy" calcola "$request" all "$program" -- \
        "calcola, the idle cores" "$request" "$idle_list" "$program" -- \
        "calcola, one core" "$request" "${cores[0]}" "$program" -- floor "$request" all "$floor" "${anchor[@]}"
    stop_load
    # The same with the other half busy: a run that cannot tell the cores
    # apart places its workers by a guess, which must not favour either end.
    local low_busy_count=$((core_count / 2)) low_busy_list high_idle_list
    low_busy_list=$(IFS=,; echo "${cores[*]:0:low_busy_count}")
    high_idle_list=$(IFS=,; echo "${cores[*]:low_busy_count}")
    start_load "${cores[@]:0:low_busy_count}"
    alternate_session "the other half busy" calcola "$request" all "$program" -- \
        "calcola, the idle cores" "$request" "$high_idle_list" "$program" -- \
        "calcola, one core" "$request" "${cores[core_count - 1]}" "$program" -- floor "$request" all "$floor" "${anchor[@]}"
    stop_load
    load_note="every core busy: $core_count busy processes, one on each core; half the cores busy: busy processes on cores $busy_list, cores $idle_list idle; the other half busy: busy processes on cores $low_busy_list, cores $high_idle_list idle"
}

# The evaluation of 49999 alone, in-process, under the load of the moment:
# its own choice of threads (workers made ready just before, as the program
# does) and one thread, repetitions of the two interleaved, medians.
evaluation_alone() {
    "$spigot_bench" --benchmark_filter='^(fast/3/real_time|fast_one_thread/3)$' --benchmark_repetitions=9 --benchmark_min_time=0.1 \
        --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true 2> /dev/null |
        awk '/_median/ { sub(/_median/, "", $1); printf "  %-22s %s ms", $1, $2; for (i = 1; i <= NF; ++i) if ($i ~ /^threads_used=/) printf " (%s)", $i; print "" }'
}

# Where the start of a small request goes: the floor program with one thing
# more that the calculator does, in one session with the request 100.
measure_start_up() {
    local probe=$tools/startup_probe input=$work_dir/request_100 threads commands
    commands=("C floor" "$input" all "$tools/c_floor_program" -- floor "$input" all "$floor")
    [[ -x ${probe}_terminfo ]] && commands+=(-- "floor + terminfo library" "$input" all "${probe}_terminfo")
    commands+=(-- "floor + the cores looked at" "$input" all "$probe" cores)
    commands+=(-- "floor + a /proc/stat reading" "$input" all "$probe" stat)
    for threads in "1 thread" "2 threads" "3 threads" "7 threads"; do
        commands+=(-- "floor + $threads, left" "$input" all "$probe" leave "${threads% *}")
        commands+=(-- "floor + $threads, joined" "$input" all "$probe" join "${threads% *}")
    done
    commands+=(-- "calcola 100" "$input" all "$program" -- "calcola 0" "$work_dir/request_0" all "$program")
    session_runs=$((runs * 3)) alternate_session "start-up" "${commands[@]}"
}
